/*
 * Stands in for a popularity source in tests: fetch logs each request under the mutex, then
 * returns either the set failure or one score for each phrase popularity::unique_phrases yields,
 * all with the same value and fetch time, while status() can be held open by the test.
 */
#include "libs/engine/tests/fake_popularity_provider.h"

#include "popularity/phrases.h"
#include "quor-core/time.h"

namespace engine::testing {

popularity::ProviderStatus FakePopularityProvider::status() const {
  // An invalid future returns at once; a valid one blocks every status call until the test makes
  // it ready.
  if (status_held.valid()) status_held.wait();
  return status_answer;
}

std::expected<popularity::FetchOutcome, popularity::PopularityError> FakePopularityProvider::fetch(
    const popularity::FetchRequest& request) const {
  {
    std::lock_guard lock(mutex_);
    requests_.push_back(request);
  }
  // The request is logged before this check, so failed fetches still appear in requests().
  if (failure) return std::unexpected(*failure);
  popularity::FetchOutcome outcome;
  for (const std::string& phrase : popularity::unique_phrases(request.phrases)) {
    outcome.scores.push_back({.market = request.market,
                              .phrase = phrase,
                              .source = source_,
                              .score = score,
                              .raw = static_cast<double>(score),
                              .fetched_at = quor_core::from_unix_millis(1'700'000'000'000)});
  }
  return outcome;
}

std::vector<popularity::FetchRequest> FakePopularityProvider::requests() const {
  std::lock_guard lock(mutex_);
  return requests_;
}

}  // namespace engine::testing
