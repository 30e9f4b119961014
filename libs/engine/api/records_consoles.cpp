// Console apps and accounts, and the small records of the AI set-up.
#include <nlohmann/json.hpp>

#include "engine/api/consoles.h"
#include "engine/api/declaration_groups.h"
#include "engine/api/provider_status.h"
#include "engine/api/record_fields.h"
#include "quor-core/json/store_names.h"

namespace engine::api {
namespace {

// Console app written by to_value with keys in table order. store is typed by the Store
// enumeration, which is not part of this declaration list.
constexpr Field kConsoleApp[] = {
    written_field<&ConsoleApp::account_id>("accountId", "string"),
    written_field<&ConsoleApp::store>("store", "Store"),
    written_field<&ConsoleApp::id>("id", "string"),
    written_field<&ConsoleApp::name>("name", "string"),
    written_field<&ConsoleApp::bundle_id>("bundleId", "string"),
    written_field<&ConsoleApp::icon_url>("iconUrl", "string | null"),
    written_field<&ConsoleApp::released>("released", "boolean"),
    written_field<&ConsoleApp::tracked>("tracked", "boolean"),
};

// Names for ConsoleAccountState, returned by json_enum_names and declared as AccountState.
constexpr std::string_view kAccountState[] = {"ok", "error", "untested"};

// id goes through id_text to become a string; status is typed by AccountState, taken from
// kAccountState.
constexpr Field kConsoleAccount[] = {
    written_field<&ConsoleAccount::id, &id_text>("id", "string"),
    written_field<&ConsoleAccount::store>("store", "Store"),
    written_field<&ConsoleAccount::label>("label", "string"),
    written_field<&ConsoleAccount::app_count>("appCount", "number"),
    written_field<&ConsoleAccount::status>("status", "AccountState"),
    written_field<&ConsoleAccount::message>("message", "string | null"),
};
// Checks both console tables at compile time; kAiSetupStep is not part of this check.
static_assert(every_field_written(kConsoleApp) && every_field_written(kConsoleAccount));

// One step of the AI set-up, written by to_value with keys in this order; command may be null.
constexpr Field kAiSetupStep[] = {
    written_field<&ai::AiSetupStep::id>("id", "string"),
    written_field<&ai::AiSetupStep::title>("title", "string"),
    written_field<&ai::AiSetupStep::command>("command", "string | null"),
    written_field<&ai::AiSetupStep::done>("done", "boolean"),
};

// Used here only in the declaration list; no to_value or json_enum_names in this file refers to
// it.
constexpr std::string_view kAiInstallSource[] = {"path", "common_dir", "desktop_app"};

constexpr Declaration kConsolesDeclarations[] = {
    record("ConsoleApp", kConsoleApp),
    enumeration("AccountState", kAccountState),
    record("ConsoleAccount", kConsoleAccount),
    record("AiSetupStep", kAiSetupStep),
    enumeration("AiInstallSource", kAiInstallSource),
};

}  // namespace

// The span views static storage and stays valid for the program's lifetime.
std::span<const Declaration> console_declarations() {
  return kConsolesDeclarations;
}

std::span<const std::string_view> json_enum_names(quor_core::json::Tag<ConsoleAccountState>) {
  return kAccountState;
}

// All three to_value overloads here return ordered_json, so keys follow each table's order.
nlohmann::ordered_json to_value(const ConsoleAccount& account) {
  return write_fields_in_order(kConsoleAccount, &account);
}

nlohmann::ordered_json to_value(const ConsoleApp& app) {
  return write_fields_in_order(kConsoleApp, &app);
}

nlohmann::ordered_json to_value(const ai::AiSetupStep& step) {
  return write_fields_in_order(kAiSetupStep, &step);
}

}  // namespace engine::api
