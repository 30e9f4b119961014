/*
 * Builds and tears down the engine's runtime. start locks the data folder, opens the database,
 * builds the HTTP client and engine, then reloads popularity sources. It next starts the job pump,
 * then the scheduler if it can, then the bridge server. Any failure up to the pump returns a
 * StartError and drops what was built. request_stop only signals each part; stop resets the bridge
 * and waits on the scheduler and pump.
 */
#include "engine/runtime/runtime.h"

#include "engine/workflows/popularity_sources.h"
#include "engine/workflows/run_job_task.h"
#include "platform/private_folder.h"
#include "quor-core/log.h"
#include "storage/db.h"

namespace engine {
namespace {

std::expected<platform::FileLock, StartError> lock_data_folder(
    const std::filesystem::path& data_dir) {
  // The folder must exist before its lock file can be opened.
  if (auto made = platform::make_private_folder(data_dir); !made) {
    return std::unexpected(StartError{StartError::Kind::DataFolder,
                                      data_dir.string() + ": " + made.error().message()});
  }
  auto lock = platform::FileLock::try_lock(data_dir / kEngineLockFileName);
  if (lock) return *std::move(lock);
  // A lock held by another process becomes InUse with just the folder; any other lock error
  // becomes Lock with the system message.
  if (platform::held_elsewhere(lock.error())) {
    return std::unexpected(StartError{StartError::Kind::InUse, data_dir.string()});
  }
  return std::unexpected(
      StartError{StartError::Kind::Lock, data_dir.string() + ": " + lock.error().message()});
}

}  // namespace

std::expected<std::unique_ptr<Runtime>, StartError> Runtime::start(RuntimeOptions options) {
  const std::filesystem::path data_dir = options.config.data_dir;
  auto lock = lock_data_folder(data_dir);
  if (!lock) return std::unexpected(lock.error());
  // The runtime owns the lock from here, so an early return below drops it together with the
  // unique_ptr.
  std::unique_ptr<Runtime> runtime(new Runtime(*std::move(lock)));

  auto db = storage::open_database(storage::database_file(data_dir));
  if (!db) return std::unexpected(StartError{StartError::Kind::Database, db.error().message()});
  auto http = store_http::PacedHttpClient::build(std::move(options.http), std::move(options.clock));
  if (!http) return std::unexpected(StartError{StartError::Kind::Network, http.error().message()});
  auto engine = Engine::create(std::move(options.config), *std::move(db), *std::move(http),
                               std::move(options.secrets), std::move(options.overrides));
  if (!engine) return std::unexpected(StartError{StartError::Kind::Engine, engine.error().message});
  runtime->engine_ = *std::move(engine);
  // The popularity sources come from the stored accounts and their keys.
  if (auto sources = workflows::reload_popularity_registry(*runtime->engine_); !sources) {
    return std::unexpected(StartError{StartError::Kind::Engine, sources.error().message});
  }

  auto pump = jobs::JobPump::start(runtime->engine_, workflows::run_job_task);
  if (!pump) return std::unexpected(StartError{StartError::Kind::JobPump, pump.error().message});
  runtime->pump_ = *std::move(pump);
  // Without its housekeeping the engine still serves the user's data.
  if (auto scheduler = scheduler::Scheduler::start(runtime->engine_)) {
    runtime->scheduler_ = *std::move(scheduler);
  } else {
    quor_core::log::error("engine::runtime", "scheduler not started",
                          {{"error", scheduler.error().message}});
  }
  // Stored as is, success or error; start does not fail on it.
  runtime->bridge_ = ipc::start_bridge_server(runtime->engine_);
  return runtime;
}

void Runtime::request_stop() {
  // bridge_ may hold an error, or a null handle once stop() reset it, so both are checked.
  if (bridge_ && *bridge_) (*bridge_)->stop_accepting();
  if (scheduler_) scheduler_->request_stop();
  if (pump_) pump_->request_stop();
  engine_->shutdown().request_stop();
}

void Runtime::stop() {
  // Resetting the handle leaves bridge_ holding an empty pointer, which request_stop's second
  // check covers.
  if (bridge_) bridge_->reset();
  if (scheduler_) scheduler_->stop();
  if (pump_) pump_->stop();
}

}  // namespace engine
