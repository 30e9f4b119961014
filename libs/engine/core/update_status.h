#pragma once

// The program's self-update status, as the host reports it. Its JSON form is
// the payload of "updates://changed" and the bridge's update_status answer.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

namespace engine {

enum class UpdateState : std::uint8_t { Idle, Checking, Available, Downloading, Ready, Error };

// Its name in api::kUpdateStateNames.
std::string_view to_text(UpdateState state);

struct UpdateStatus {
  // Nothing going on; `current` is the running version.
  static UpdateStatus idle(std::string current);

  friend bool operator==(const UpdateStatus&, const UpdateStatus&) = default;

  UpdateState state = UpdateState::Idle;
  std::string current;
  std::optional<std::string> latest;
  std::optional<std::string> notes;
  std::optional<double> progress;  // 0..100
  std::optional<std::string> error;
};

// {state, current, latest, notes, progress, error}; absent values as null.
nlohmann::json to_json(const UpdateStatus& status);

}  // namespace engine
