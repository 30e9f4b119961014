#pragma once

// The records of the developer consoles the page and the bridge receive: an
// account, an app it reaches and the App Store version a publish would go
// into, written from their field tables (records_consoles.cpp,
// records_files.cpp) in declared order.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "quor-core/json/record.h"
#include "quor-core/vocab.h"

namespace engine::api {

struct ConsoleApp {
  std::string account_id;  // decimal
  quor_core::Store store = quor_core::Store::Apple;
  std::string id;  // App Store Connect app id, or the package name
  std::string name;
  std::string bundle_id;                  // the package name again on Google Play
  std::optional<std::string> icon_url{};  // the consoles give none: always null
  bool released = false;                  // a version is live in the store
  bool tracked = false;                   // a project of the store has this app id
};

struct NextVersion {
  std::optional<std::string> editable;  // the App Store version still editable
  std::string suggested;                // "" on Google Play
};

nlohmann::ordered_json to_value(const ConsoleApp& app);
nlohmann::ordered_json to_value(const NextVersion& next);

// A console account's health: never tested, its last test passed, or failed.
enum class ConsoleAccountState : std::uint8_t { Ok, Error, Untested };

// A developer-console account as the settings screen lists it.
struct ConsoleAccount {
  std::int64_t id = 0;
  quor_core::Store store = quor_core::Store::Apple;
  std::string label;
  std::uint32_t app_count = 0;  // the projects bound to it, saturating
  ConsoleAccountState status = ConsoleAccountState::Untested;
  std::optional<std::string> message;  // why the last test failed
};

std::span<const std::string_view> json_enum_names(quor_core::json::Tag<ConsoleAccountState>);
nlohmann::ordered_json to_value(const ConsoleAccount& account);

}  // namespace engine::api
