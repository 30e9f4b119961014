#pragma once

// A connected source that cannot serve in this run, for a reason the user
// can act on (its credentials could not be read, say). It keeps the
// source's place in the registry so that its status says why it serves
// nothing; every fetch fails with the same reason.
#include <string>

#include "popularity/provider.h"

namespace popularity {

class UnavailableProvider final : public PopularityProvider {
 public:
  UnavailableProvider(quor_core::PopularitySource source, std::string reason)
      : source_(source), reason_(std::move(reason)) {}

  quor_core::PopularitySource source() const override { return source_; }
  ProviderStatus status() const override { return {ProviderStatus::NotConnected{reason_}}; }
  // Nothing to test without its credentials.
  ProviderStatus test() const override { return status(); }
  std::expected<FetchOutcome, PopularityError> fetch(const FetchRequest&) const override {
    return std::unexpected(PopularityError::NotConfigured{reason_});
  }

 private:
  quor_core::PopularitySource source_;
  std::string reason_;
};

}  // namespace popularity
