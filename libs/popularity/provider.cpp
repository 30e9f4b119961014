/*
 * Fans calls out over a list of shared providers and returns each result tagged with its
 * provider's id and source, in list order. Tests and fetches run concurrently through one helper,
 * while statuses are read one by one. with_provider builds a new list in which a provider of the
 * same id is replaced.
 */
#include "popularity/provider.h"

#include <future>
#include <system_error>

namespace popularity {
namespace {

// Runs `ask` on every provider on threads of its own and gathers the
// answers in list order, whatever order they finish in.
template <typename Ask>
auto ask_all_at_once(const ProviderList& list, Ask ask) {
  using Result = decltype(ask(*list.front()));
  // Every future is read before the function returns, so the lambdas that capture `ask` by
  // reference never outlive it. Each lambda copies its handle, which keeps the provider alive
  // while it runs.
  std::vector<std::future<Result>> pending;
  pending.reserve(list.size());
  for (const ProviderHandle& provider : list) {
    auto asking = [provider, &ask] { return ask(*provider); };
    try {
      pending.push_back(std::async(std::launch::async, asking));
    } catch (const std::system_error&) {
      // No thread to spare: this one is asked when its answer is read.
      pending.push_back(std::async(std::launch::deferred, asking));
    }
  }
  std::vector<ProviderResult<Result>> results;
  results.reserve(list.size());
  for (std::size_t i = 0; i < list.size(); ++i) {
    // Reading the futures by index keeps list order; a deferred one runs at this point, on this
    // thread.
    results.push_back({list[i]->id(), list[i]->source(), pending[i].get()});
  }
  return results;
}

}  // namespace

ProviderList with_provider(const ProviderList& list, ProviderHandle provider) {
  ProviderList result;
  for (const ProviderHandle& kept : list) {
    if (kept->id() != provider->id()) result.push_back(kept);
  }
  // The newcomer always goes last, even when it replaces a provider from the middle of the list.
  result.push_back(std::move(provider));
  return result;
}

std::vector<ProviderResult<ProviderStatus>> collect_provider_statuses(const ProviderList& list) {
  std::vector<ProviderResult<ProviderStatus>> results;
  for (const ProviderHandle& provider : list) {
    results.push_back({provider->id(), provider->source(), provider->status()});
  }
  return results;
}

std::vector<ProviderResult<ProviderStatus>> test_providers(const ProviderList& list) {
  // The helper takes its result type from list.front(), so an empty list is answered here, before
  // the helper is reached.
  if (list.empty()) return {};
  return ask_all_at_once(list, [](const PopularityProvider& p) { return p.test(); });
}

std::vector<ProviderResult<std::expected<FetchOutcome, PopularityError>>> fetch_from_providers(
    const ProviderList& list, const FetchRequest& request) {
  if (list.empty()) return {};
  return ask_all_at_once(list,
                         [&request](const PopularityProvider& p) { return p.fetch(request); });
}

}  // namespace popularity
