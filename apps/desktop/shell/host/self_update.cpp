/*
 * Runs the app's own update: a check, a download and install, then a delayed restart, each step
 * reported as an UpdateStatus. The current status is kept under status_mutex_. Every change goes
 * through emit, which stores it and hands it to publish_. An offer found by check waits in
 * pending_, under pending_mutex_, until download_and_install takes it. Each step asks updater_ for
 * a fresh updater, so failing to build one is reported like any other failure. A failed download
 * or install puts the offer back and leaves an Error status.
 */
#include "shell/host/self_update.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <fmt/format.h>

#include "quor-core/log.h"
#include "shell/host/update_version.h"

namespace vantorium_desktop_lib {
namespace {

using engine::UpdateState;
using engine::UpdateStatus;

constexpr std::string_view kLogTarget = "vantorium_desktop_lib::host::updater";

}  // namespace

SelfUpdate::SelfUpdate(std::string version, UpdaterFactory updater, Publish publish,
                       Restart restart, std::chrono::milliseconds restart_delay)
    : version_(std::move(version)),
      updater_(std::move(updater)),
      publish_(std::move(publish)),
      restart_(std::move(restart)),
      restart_delay_(restart_delay),
      status_(UpdateStatus::idle(version_)) {}

SelfUpdate::~SelfUpdate() = default;

UpdateStatus SelfUpdate::read_status() const {
  std::lock_guard lock(status_mutex_);
  return status_;
}

// publish_ is called after the lock is released, so a listener that reads the status does not
// deadlock.
const UpdateStatus& SelfUpdate::emit(const UpdateStatus& status) {
  {
    std::lock_guard lock(status_mutex_);
    status_ = status;
  }
  publish_(status);
  return status;
}

// Keeps the rest of the current status, such as latest and notes, and only marks it failed. The
// same message goes to the status and to the returned error.
engine::ApiError SelfUpdate::set_error(std::string message) {
  UpdateStatus failed = read_status();
  failed.state = UpdateState::Error;
  failed.error = message;
  failed.progress.reset();
  emit(failed);
  return engine::ApiError(engine::ErrorCode::UpdateFailed, std::move(message));
}

// An empty result means the offer is acceptable. When the running version does not parse, any
// valid offer passes; otherwise the offer must be strictly newer, so offering 0.2.0 to 0.2.0 is
// refused.
std::string SelfUpdate::refuse_older(std::string_view offered) const {
  const auto offer = UpdateVersion::parse(offered);
  if (!offer) return "the update service offered no valid version number";
  const auto running = UpdateVersion::parse(version_);
  if (running && *offer <= *running) {
    return fmt::format(
        "the update service offered version {}, which is not newer than this one "
        "({})",
        offered, version_);
  }
  return {};
}

std::expected<UpdateStatus, engine::ApiError> SelfUpdate::check(std::stop_token stop) {
  UpdateStatus status = read_status();
  // While a download runs, or one is ready to restart, a check changes nothing and returns the
  // status as it is.
  if (status.state == UpdateState::Downloading || status.state == UpdateState::Ready) {
    return status;
  }
  UpdateStatus before = status;
  status.state = UpdateState::Checking;
  status.progress.reset();
  status.error.reset();
  emit(status);

  auto updater = updater_();
  if (!updater) return std::unexpected(set_error(updater.error()));
  auto found = (*updater)->check(std::move(stop));
  if (!found && found.error().unreachable) {
    // Offline is no alarm: the status stays what it was, with the reason
    // in words, and the failure is the connection's.
    if (before.state == UpdateState::Error) before = UpdateStatus::idle(version_);
    before.error = std::string(kUpdateServiceUnreachable);
    emit(before);
    return std::unexpected(engine::ApiError(engine::ErrorCode::NetworkError,
                                            "update check failed: " + found.error().message));
  }
  if (!found) return std::unexpected(set_error("update check failed: " + found.error().message));
  if (*found) {
    if (auto refused = refuse_older((*found)->version); !refused.empty()) {
      return std::unexpected(set_error("update check failed: " + refused));
    }
  }

  // A check that found nothing clears pending_ and returns to idle, dropping any earlier offer.
  UpdateStatus next = UpdateStatus::idle(version_);
  if (*found) {
    next.state = UpdateState::Available;
    next.latest = (*found)->version;
    next.notes = (*found)->notes;
  }
  {
    std::lock_guard lock(pending_mutex_);
    pending_ = *std::move(found);
  }
  return emit(next);
}

std::expected<void, engine::ApiError> SelfUpdate::download_and_install(std::stop_token stop) {
  bool has_pending = false;
  {
    std::lock_guard lock(pending_mutex_);
    has_pending = pending_.has_value();
  }
  if (!has_pending) {
    if (auto checked = check(stop); !checked) return std::unexpected(checked.error());
  }

  // The lock is held until return, so the offer is taken and, on failure, put back by fail under
  // the same lock.
  std::unique_lock pending_lock(pending_mutex_);
  // The offer is taken out, so a second call cannot install it again. If the check above found
  // nothing, pending_ is empty and the call ends here.
  std::optional<UpdateOffer> offer = std::exchange(pending_, std::nullopt);
  if (!offer) return std::unexpected(engine::ApiError::invalid_input("no update is available"));

  const UpdateStatus base = read_status();
  auto downloading = [&base](double progress) {
    UpdateStatus status = base;
    status.state = UpdateState::Downloading;
    status.progress = progress;
    status.error.reset();
    return status;
  };
  emit(downloading(0));

  std::uint64_t received = 0;
  std::optional<std::int64_t> published;
  // received saturates instead of wrapping. The percent is floored and capped at 99, so 100
  // appears only with Ready: 512 of 1024 bytes gives 50, and 1023 gives 99. An unknown or zero
  // total stays at 0.
  const DownloadProgress on_chunk = [&](std::size_t length, std::optional<std::uint64_t> total) {
    received = received > std::numeric_limits<std::uint64_t>::max() - length
                   ? std::numeric_limits<std::uint64_t>::max()
                   : received + length;
    const double percent = total && *total != 0
                               ? std::min(99.0, std::floor(static_cast<double>(received) /
                                                           static_cast<double>(*total) * 100.0))
                               : 0.0;
    const auto whole = static_cast<std::int64_t>(percent);
    // A status is published only when the whole percent changes, so a download sends at most about
    // a hundred statuses whatever its chunk count.
    if (published != whole) {
      published = whole;
      emit(downloading(percent));
    }
  };

  // Puts the offer back so a retry needs no new check.
  auto fail = [&](const std::string& cause) {
    pending_ = std::move(offer);
    return std::unexpected(set_error("update install failed: " + cause));
  };
  auto updater = updater_();
  if (!updater) return fail(updater.error());
  auto package = (*updater)->download(*offer, on_chunk, std::move(stop));
  if (!package) return fail(package.error());
  quor_core::log::info(kLogTarget, "update downloaded; installing");
  if (auto installed = (*updater)->install(*offer, *std::move(package)); !installed) {
    return fail(installed.error());
  }

  UpdateStatus ready = base;
  ready.state = UpdateState::Ready;
  ready.progress = 100;
  ready.error.reset();
  emit(ready);
  restart_after_update();
  return {};
}

void SelfUpdate::restart_after_update() {
  // Assigning replaces any earlier restart thread: std::jthread asks the old one to stop and joins
  // it first. The destructor does the same, so destroying SelfUpdate during the delay cancels the
  // restart.
  restart_thread_ = std::jthread([this](std::stop_token stop) {
    std::mutex mutex;
    std::condition_variable_any wake;
    std::unique_lock lock(mutex);
    // The predicate is never true, so this sleeps for restart_delay_ unless stop is requested
    // first.
    wake.wait_for(lock, stop, restart_delay_, [] { return false; });
    if (!stop.stop_requested()) restart_();
  });
}

}  // namespace vantorium_desktop_lib
