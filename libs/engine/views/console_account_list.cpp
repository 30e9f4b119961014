/*
 * Lists developer-console accounts for the page. One read transaction loads every account and
 * every project; each account then becomes an entry with the number of projects bound to it and a
 * health state taken from its stored status text. Entries keep the order in which the account list
 * returns them.
 */
#include "engine/views/console_account_list.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <string>
#include <utility>

#include "engine/api/consoles.h"
#include "engine/base/db_call.h"
#include "quor-core/try.h"
#include "storage/repos/console_accounts.h"
#include "storage/repos/projects.h"

namespace engine::views {
namespace {

namespace repos = storage::repos;

// Untested without a status, ok, else an error with the status text
// stripped of every leading "error: ".
std::pair<api::ConsoleAccountState, std::optional<std::string>> account_health(
    const std::optional<std::string>& status) {
  if (!status) return {api::ConsoleAccountState::Untested, std::nullopt};
  if (*status == "ok") return {api::ConsoleAccountState::Ok, std::nullopt};
  std::string_view message = *status;
  constexpr std::string_view kPrefix = "error: ";
  while (message.starts_with(kPrefix)) message.remove_prefix(kPrefix.size());
  return {api::ConsoleAccountState::Error, std::string(message)};
}

}  // namespace

std::expected<nlohmann::ordered_json, ApiError> console_accounts(const Engine& engine) {
  struct Read {
    std::vector<repos::ConsoleAccountRow> accounts;
    std::vector<repos::Project> projects;
  };
  const Read read =
      TRY(read_db(engine.db(), [](storage::Connection& conn) -> std::expected<Read, ApiError> {
        // Accounts and projects come from the same transaction, so the counts match the accounts
        // listed.
        auto accounts = TRY(from_storage(repos::list_console_accounts(conn, std::nullopt)));
        auto projects = TRY(from_storage(repos::list_projects(conn)));
        return Read{std::move(accounts), std::move(projects)};
      }));
  nlohmann::ordered_json list = nlohmann::ordered_json::array();
  for (const repos::ConsoleAccountRow& account : read.accounts) {
    // Counts projects whose console_account_id equals this account's id; a project without an
    // account never matches.
    const auto bound = std::ranges::count(read.projects, std::optional(account.id),
                                          &repos::Project::console_account_id);
    auto [state, message] = account_health(account.status);
    list.push_back(api::to_value(api::ConsoleAccount{
        .id = account.id,
        .store = account.store,
        .label = account.label,
        .app_count = static_cast<std::uint32_t>(std::min<std::uint64_t>(
            static_cast<std::uint64_t>(bound), std::numeric_limits<std::uint32_t>::max())),
        .status = state,
        .message = std::move(message)}));
  }
  return list;
}

}  // namespace engine::views
