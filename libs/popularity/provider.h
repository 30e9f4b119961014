#pragma once

// A connected popularity source, shared by reference count: the registry,
// a status read and a running fetch may each hold one, and a provider
// dropped from the registry lives until its last operation ends. Every
// operation may be called from several threads at once; a provider guards
// its own state.
#include <expected>
#include <memory>
#include <string_view>
#include <vector>

#include "popularity/error.h"
#include "popularity/score.h"
#include "popularity/status.h"
#include "quor-core/vocab.h"

namespace popularity {

class PopularityProvider {
 public:
  virtual ~PopularityProvider() = default;

  // "apple_ads", "google_ads_planner" or "imported".
  std::string_view id() const { return quor_core::to_text(source()); }
  virtual quor_core::PopularitySource source() const = 0;
  virtual ProviderStatus status() const = 0;
  // Checks the connection; a failure is a status.
  virtual ProviderStatus test() const = 0;
  virtual std::expected<FetchOutcome, PopularityError> fetch(const FetchRequest& request) const = 0;
};

using ProviderHandle = std::shared_ptr<const PopularityProvider>;
using ProviderList = std::vector<ProviderHandle>;

// The list without the provider of the same id, then the provider.
ProviderList with_provider(const ProviderList& list, ProviderHandle provider);

template <typename Result>
struct ProviderResult {
  std::string_view id;
  quor_core::PopularitySource source;
  Result result;
};

// Asks one provider after the other, in list order.
std::vector<ProviderResult<ProviderStatus>> collect_provider_statuses(const ProviderList& list);
// Every provider at once; results in list order.
std::vector<ProviderResult<ProviderStatus>> test_providers(const ProviderList& list);
// Every provider at once with the same request; one provider's failure does
// not stop the others. Results in list order.
std::vector<ProviderResult<std::expected<FetchOutcome, PopularityError>>> fetch_from_providers(
    const ProviderList& list, const FetchRequest& request);

}  // namespace popularity
