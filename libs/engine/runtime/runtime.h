#pragma once

// The engine's run, from start to stop: the one start-up of every program
// that hosts the engine (the desktop program, the engine host).
//
// start() takes the data folder for this engine alone, then opens the
// database, builds the engine, puts the jobs an earlier run left running
// back in the queue and starts the job pump, the scheduler and the bridge
// server. stop() ends them in the reverse order; the engine, its database
// and the data folder's lock go with the runtime.
//
// The lock comes first: a second engine on the same data folder (another
// login session, say) fails before it has changed anything, so it neither
// requeues the first engine's running jobs nor replaces its bridge token.
#include <expected>
#include <memory>
#include <string_view>

#include "engine/base/api_error.h"
#include "engine/base/secret_storage.h"
#include "engine/core/engine.h"
#include "engine/core/engine_config.h"
#include "engine/ipc/server.h"
#include "engine/jobs/job_pump.h"
#include "engine/runtime/start_error.h"
#include "engine/scheduler/scheduler.h"
#include "platform/file_lock.h"
#include "quor-core/clock.h"
#include "store-http/paced_config.h"

namespace engine {

// The file of the data folder whose lock the running engine holds.
inline constexpr std::string_view kEngineLockFileName = "engine.lock";

struct RuntimeOptions {
  EngineConfig config;  // config.data_dir, the data folder, is made when missing
  store_http::PacedHttpConfig http;
  // The engine's clock (Engine::clock); absent, the system's.
  std::shared_ptr<const quor_core::Clock> clock;
  std::shared_ptr<platform::SecretStorage> secrets;  // the host's secret storage
  EngineOverrides overrides;                         // the host's services and alert sender
};

class Runtime {
 public:
  // Nothing keeps running after a failure. A bridge that cannot start is no
  // failure of the start: bridge() tells, and the host decides.
  static std::expected<std::unique_ptr<Runtime>, StartError> start(RuntimeOptions options);

  Runtime(const Runtime&) = delete;
  Runtime& operator=(const Runtime&) = delete;
  ~Runtime() { stop(); }

  // Ends the bridge server (bridge() then holds none), then the scheduler,
  // then the job pump (running jobs go back to the queue, see
  // JobPump::stop). Later calls do nothing.
  void stop();

  // For a host that exits without stop(): asks every part to stop and
  // returns without waiting for any. The bridge stops accepting clients
  // (its socket file goes), the scheduler's loop and the job pump are asked
  // to end and the engine's shutdown token is set, so running jobs and
  // requests see their stop. Safe from any thread while the runtime lives;
  // a later stop() still waits for what is left.
  void request_stop();

  // Shared with the host's commands; its events() are the host's event
  // subscription.
  const std::shared_ptr<Engine>& engine() const { return engine_; }
  // The running bridge server, or why it did not start.
  const std::expected<std::unique_ptr<ipc::BridgeHandle>, ApiError>& bridge() const {
    return bridge_;
  }

 private:
  explicit Runtime(platform::FileLock lock) : lock_(std::move(lock)) {}

  // Declared in start order: members end in the reverse order.
  platform::FileLock lock_;
  std::shared_ptr<Engine> engine_;
  std::unique_ptr<jobs::JobPump> pump_;
  std::unique_ptr<scheduler::Scheduler> scheduler_;
  std::expected<std::unique_ptr<ipc::BridgeHandle>, ApiError> bridge_;
};

}  // namespace engine
