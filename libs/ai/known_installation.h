#pragma once

// Checks that a copy the user picked is one that discovery found, so a
// setting can never point the providers at an arbitrary program.
#include <expected>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace ai {

// The user's pick matched none of the found copies. The engine answers it
// with code "invalid_input" and this message.
struct UnknownInstallation {
  static constexpr std::string_view kMessage =
      "That copy is not one of the installations Vantorium found.";

  friend bool operator==(const UnknownInstallation&, const UnknownInstallation&) = default;
};

// The first of `found` equal to the trimmed `picked`, compared component by
// component or else after resolving both to canonical paths; returned in
// its found form.
std::expected<std::string, UnknownInstallation> ensure_known_installation(
    std::string_view picked, const std::vector<std::filesystem::path>& found);

}  // namespace ai
