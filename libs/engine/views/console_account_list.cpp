#include "engine/views/console_account_list.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <string>
#include <utility>

#include "engine/base/db_call.h"
#include "quor-core/try.h"
#include "storage/repos/console_accounts.h"
#include "storage/repos/projects.h"

namespace engine::views {
namespace {

namespace repos = storage::repos;

// "untested" without a status, "ok", else "error" with the status text
// stripped of every leading "error: ".
std::pair<std::string_view, std::optional<std::string>> account_health(
    const std::optional<std::string>& status) {
  if (!status) return {"untested", std::nullopt};
  if (*status == "ok") return {"ok", std::nullopt};
  std::string_view message = *status;
  constexpr std::string_view kPrefix = "error: ";
  while (message.starts_with(kPrefix)) message.remove_prefix(kPrefix.size());
  return {"error", std::string(message)};
}

}  // namespace

std::expected<nlohmann::ordered_json, ApiError> console_accounts(const Engine& engine) {
  struct Read {
    std::vector<repos::ConsoleAccountRow> accounts;
    std::vector<repos::Project> projects;
  };
  const Read read =
      TRY(read_db(engine.db(), [](storage::Connection& conn) -> std::expected<Read, ApiError> {
        auto accounts = TRY(from_storage(repos::list_console_accounts(conn, std::nullopt)));
        auto projects = TRY(from_storage(repos::list_projects(conn)));
        return Read{std::move(accounts), std::move(projects)};
      }));
  nlohmann::ordered_json list = nlohmann::ordered_json::array();
  for (const repos::ConsoleAccountRow& account : read.accounts) {
    const auto bound = std::ranges::count(read.projects, std::optional(account.id),
                                          &repos::Project::console_account_id);
    const auto [state, message] = account_health(account.status);
    nlohmann::ordered_json row;
    row["id"] = std::to_string(account.id);
    row["store"] = quor_core::to_text(account.store);
    row["label"] = account.label;
    row["appCount"] = std::min<std::uint64_t>(static_cast<std::uint64_t>(bound),
                                              std::numeric_limits<std::uint32_t>::max());
    row["status"] = state;
    row["message"] = message ? nlohmann::ordered_json(*message) : nlohmann::ordered_json(nullptr);
    list.push_back(std::move(row));
  }
  return list;
}

}  // namespace engine::views
