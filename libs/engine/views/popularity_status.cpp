#include "engine/views/popularity_status.h"

#include <atomic>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>

#include <nlohmann/json.hpp>

#include "engine/base/db_call.h"
#include "popularity/provider.h"
#include "quor-core/threads/start_thread.h"
#include "storage/repos/imports.h"
#include "storage/repos/popularity.h"

namespace engine::views {
namespace {

namespace repos = storage::repos;
using popularity::ProviderStatus;
using quor_core::PopularitySource;
using SourceStatuses = std::vector<popularity::ProviderResult<ProviderStatus>>;

// How many probes may be left running at once by callers that stopped
// waiting for them.
constexpr int kMaxStatusProbes = 4;

// The providers' statuses, one provider after the other, on a thread of
// their own so that a provider still answering when a caller's budget ends
// is abandoned, not awaited; it finishes on its own. A caller that finds a
// probe of the same providers still running waits for that one instead of
// starting another, so callers that keep asking while a provider hangs
// (the page polling, a bridge client) add no thread. An invalid future:
// no probe could start.
std::shared_future<SourceStatuses> status_probe(const popularity::ProviderList& providers) {
  struct Running {
    popularity::ProviderList providers;
    std::shared_future<SourceStatuses> answer;
  };
  static std::mutex mutex;
  static std::optional<Running> latest;
  static std::atomic<int> running = 0;
  std::lock_guard lock(mutex);
  if (latest && latest->providers == providers &&
      latest->answer.wait_for(std::chrono::seconds(0)) != std::future_status::ready) {
    return latest->answer;
  }
  if (running >= kMaxStatusProbes) return {};
  auto answer = std::make_shared<std::promise<SourceStatuses>>();
  std::shared_future<SourceStatuses> future = answer->get_future().share();
  auto probe = quor_core::start_thread([providers, answer](std::stop_token) {
    answer->set_value(popularity::collect_provider_statuses(providers));
    --running;
  });
  if (!probe) return {};
  ++running;
  probe->detach();
  latest = Running{providers, future};
  return future;
}

SourceStatuses statuses_within(const popularity::ProviderList& providers,
                               std::chrono::milliseconds budget) {
  if (providers.empty()) return {};
  const std::shared_future<SourceStatuses> statuses = status_probe(providers);
  if (!statuses.valid() || statuses.wait_for(budget) != std::future_status::ready) return {};
  return statuses.get();
}

// The failure a provider reports: credentials refused, or failing.
std::optional<std::string> provider_failure(const ProviderStatus& status) {
  if (const auto* refused = std::get_if<ProviderStatus::NotConnected>(&status.state)) {
    return refused->reason;
  }
  if (const auto* failing = std::get_if<ProviderStatus::Failing>(&status.state)) {
    return failing->reason;
  }
  return std::nullopt;
}

PopularitySourceStatus source_status(PopularitySource source,
                                     const std::optional<repos::PopularityAccount>& account,
                                     const std::optional<ProviderStatus>& state,
                                     const std::optional<repos::ImportRecord>& newest_import) {
  PopularitySourceStatus row{.source = source};
  if (account && account->status && account->status->starts_with("error")) {
    row.error = account->status;
  } else if (state) {
    row.error = provider_failure(*state);
  }
  const std::optional<repos::ImportRecord> file =
      source == PopularitySource::Imported ? newest_import : std::nullopt;
  std::optional<std::string> path;
  // The imported source's scores are as new as its newest file.
  std::optional<quor_core::TimePoint> imported_at;
  if (file) {
    path = file->path;
    imported_at = file->finished_at.value_or(file->created_at);
  }
  if (account) {
    row.connected = !row.error;
    row.account = account->identity ? account->identity : path;
    row.last_fetched_at = account->last_tested_at ? account->last_tested_at : imported_at;
  } else if (state || file) {
    row.connected = !row.error;
    row.account = path;
    row.last_fetched_at = imported_at;
  }
  return row;
}

// What the database holds about the sources: the connected accounts and
// the newest import.
struct StoredSources {
  std::vector<repos::PopularityAccount> accounts;
  std::vector<repos::ImportRecord> newest_import;  // none or one
};

std::expected<StoredSources, ApiError> read_stored_sources(storage::Connection& conn) {
  return StoredSources{.accounts = TRY(from_storage(repos::list_popularity_accounts(conn))),
                       .newest_import = TRY(from_storage(repos::list_imports(conn, 1)))};
}

}  // namespace

std::expected<std::vector<PopularitySourceStatus>, ApiError> popularity_status(
    const Engine& engine, std::chrono::milliseconds budget) {
  const StoredSources stored = TRY(read_db(engine.db(), read_stored_sources));
  const SourceStatuses states = statuses_within(engine.popularity().snapshot(), budget);
  const auto& accounts = stored.accounts;
  const std::optional<repos::ImportRecord> newest_import =
      stored.newest_import.empty() ? std::nullopt : std::optional(stored.newest_import.front());

  std::vector<PopularitySourceStatus> rows;
  for (const PopularitySource source : quor_core::kPopularitySources) {
    std::optional<repos::PopularityAccount> account;
    if (const auto found = std::ranges::find(accounts, source, &repos::PopularityAccount::source);
        found != accounts.end()) {
      account = *found;
    }
    std::optional<ProviderStatus> state;
    if (const auto found =
            std::ranges::find(states, source, &popularity::ProviderResult<ProviderStatus>::source);
        found != states.end()) {
      state = found->result;
    }
    rows.push_back(source_status(source, account, state, newest_import));
    rows.back().unserved_markets = engine.popularity().unserved_markets(source);
  }
  return rows;
}

nlohmann::json popularity_status_to_value(std::span<const PopularitySourceStatus> statuses) {
  nlohmann::json array = nlohmann::json::array();
  for (const PopularitySourceStatus& status : statuses) array.push_back(api::to_value(status));
  return array;
}

}  // namespace engine::views
