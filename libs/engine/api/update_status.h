#pragma once

// The program's self-update status as a record of the API: its fields, and
// its JSON written from the record's field table (records_files.cpp).
#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include <nlohmann/json_fwd.hpp>

#include "engine/api/action_enums.h"

namespace engine::api {

enum class UpdateState : std::uint8_t { Idle, Checking, Available, Downloading, Ready, Error };

EnumNames json_enum_names(quor_core::json::Tag<UpdateState>);

struct UpdateStatus {
  // Nothing going on; `current` is the running version.
  static UpdateStatus idle(std::string current) {
    UpdateStatus status;
    status.current = std::move(current);
    return status;
  }

  friend bool operator==(const UpdateStatus&, const UpdateStatus&) = default;

  UpdateState state = UpdateState::Idle;
  std::string current;
  std::optional<std::string> latest;
  std::optional<std::string> notes;
  std::optional<double> progress;  // 0..100
  std::optional<std::string> error;
};

// {state, current, latest, notes, progress, error}; absent values as null.
nlohmann::json to_value(const UpdateStatus& status);

}  // namespace engine::api
