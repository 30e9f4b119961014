#pragma once

// A popularity source played by the test: it scores every phrase it is
// asked for with one value, or fails as told, and answers its status and
// connection test as set. Set it up before handing it out; it is then
// shared and may be called from several threads at once.
#include <cstdint>
#include <expected>
#include <future>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "popularity/provider.h"

namespace engine::testing {

class FakePopularityProvider final : public popularity::PopularityProvider {
 public:
  explicit FakePopularityProvider(quor_core::PopularitySource source) : source_(source) {}

  quor_core::PopularitySource source() const override { return source_; }
  popularity::ProviderStatus status() const override;
  popularity::ProviderStatus test() const override { return test_answer; }
  std::expected<popularity::FetchOutcome, popularity::PopularityError> fetch(
      const popularity::FetchRequest& request) const override;

  // The requests fetch received, in order.
  std::vector<popularity::FetchRequest> requests() const;

  popularity::ProviderStatus status_answer;
  popularity::ProviderStatus test_answer;
  std::optional<popularity::PopularityError> failure;  // every fetch fails with it
  std::uint8_t score = 40;
  // When valid, status() answers only once it is ready.
  std::shared_future<void> status_held;

 private:
  quor_core::PopularitySource source_;
  mutable std::mutex mutex_;
  mutable std::vector<popularity::FetchRequest> requests_;
};

}  // namespace engine::testing
