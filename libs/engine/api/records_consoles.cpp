// Console apps and accounts, and the small records of the AI set-up.
#include <nlohmann/json.hpp>

#include "engine/api/declaration_groups.h"
#include "engine/api/provider_status.h"
#include "engine/api/record_fields.h"

namespace engine::api {
namespace {

constexpr Field kConsoleApp[] = {
    {"accountId", "string"}, {"store", "Store"},     {"id", "string"},
    {"name", "string"},      {"bundleId", "string"}, {"iconUrl", "string | null"},
    {"released", "boolean"}, {"tracked", "boolean"},
};

constexpr std::string_view kAccountState[] = {"ok", "error", "untested"};

constexpr Field kConsoleAccount[] = {
    {"id", "string"},       {"store", "Store"},         {"label", "string"},
    {"appCount", "number"}, {"status", "AccountState"}, {"message", "string | null"},
};

constexpr Field kAiSetupStep[] = {
    written_field<&ai::AiSetupStep::id>("id", "string"),
    written_field<&ai::AiSetupStep::title>("title", "string"),
    written_field<&ai::AiSetupStep::command>("command", "string | null"),
    written_field<&ai::AiSetupStep::done>("done", "boolean"),
};

constexpr std::string_view kAiInstallSource[] = {"path", "common_dir", "desktop_app"};

constexpr Declaration kConsolesDeclarations[] = {
    record("ConsoleApp", kConsoleApp),
    enumeration("AccountState", kAccountState),
    record("ConsoleAccount", kConsoleAccount),
    record("AiSetupStep", kAiSetupStep),
    enumeration("AiInstallSource", kAiInstallSource),
};

}  // namespace

std::span<const Declaration> console_declarations() {
  return kConsolesDeclarations;
}

nlohmann::ordered_json to_value(const ai::AiSetupStep& step) {
  return write_fields_in_order(kAiSetupStep, &step);
}

}  // namespace engine::api
