#pragma once

// The self-update's state machine: the status the page sees (published on
// "updates://changed" at every change), the update the last check found,
// and the check, download, installation and restart that move between
// them. The status mutex is held only to copy; the pending update's lock is
// held across a whole download and installation, so a second install
// waits and then finds the slot empty (or the update put back after a
// failure). When both are held, the pending lock comes first.
#include <chrono>
#include <condition_variable>
#include <expected>
#include <functional>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <thread>

#include "engine/base/api_error.h"
#include "engine/core/update_status.h"
#include "shell/host/updater.h"

namespace vantorium_desktop_lib {

inline constexpr std::chrono::milliseconds kRestartDelay{1500};

// The status's error after a check that could not reach the update service.
inline constexpr std::string_view kUpdateServiceUnreachable =
    "Couldn't reach the update service. Check your internet connection, then try again.";

class SelfUpdate {
 public:
  using Publish = std::function<void(const engine::UpdateStatus&)>;
  using Restart = std::function<void()>;

  SelfUpdate(std::string version, UpdaterFactory updater, Publish publish, Restart restart,
             std::chrono::milliseconds restart_delay = kRestartDelay);
  ~SelfUpdate();
  SelfUpdate(const SelfUpdate&) = delete;
  SelfUpdate& operator=(const SelfUpdate&) = delete;

  engine::UpdateStatus read_status() const;
  std::expected<engine::UpdateStatus, engine::ApiError> check(std::stop_token stop);
  std::expected<void, engine::ApiError> download_and_install(std::stop_token stop);

 private:
  const engine::UpdateStatus& emit(const engine::UpdateStatus& status);
  engine::ApiError set_error(std::string message);
  // Why an offered version may not be installed over this one (not a
  // version number, or not newer); empty when it may.
  std::string refuse_older(std::string_view offered) const;
  void restart_after_update();

  const std::string version_;
  const UpdaterFactory updater_;
  const Publish publish_;
  const Restart restart_;
  const std::chrono::milliseconds restart_delay_;

  mutable std::mutex status_mutex_;
  engine::UpdateStatus status_;
  std::mutex pending_mutex_;  // held across waits
  std::optional<UpdateOffer> pending_;
  std::jthread restart_thread_;
};

}  // namespace vantorium_desktop_lib
