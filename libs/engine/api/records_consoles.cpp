// Console apps and accounts, and the small records of the AI set-up.
#include "engine/api/declaration_groups.h"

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
    {"id", "string"},
    {"title", "string"},
    {"command", "string | null"},
    {"done", "boolean"},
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

}  // namespace engine::api
