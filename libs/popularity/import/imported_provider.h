#pragma once

// The provider of the source "imported": the scores users imported from
// files, served from memory. The registry builds it from the stored rows
// and replaces it after every import, so it never reads the database.
#include <memory>
#include <span>
#include <string>
#include <unordered_map>

#include "popularity/provider.h"

namespace popularity {

// Keyed by store, lower-cased country and phrase key; a later row of an
// equal key replaces the earlier one.
class ImportedScores {
 public:
  explicit ImportedScores(std::span<const PopularityScore> rows);

  const PopularityScore* find(const quor_core::Market& market, std::string_view phrase) const;
  std::size_t size() const { return scores_.size(); }

 private:
  std::unordered_map<std::string, PopularityScore> scores_;
};

class ImportedProvider final : public PopularityProvider {
 public:
  explicit ImportedProvider(std::shared_ptr<const ImportedScores> scores);

  quor_core::PopularitySource source() const override {
    return quor_core::PopularitySource::Imported;
  }
  // "312 imported keywords", or not connected before the first import.
  ProviderStatus status() const override;
  // Sends nothing: the same as status().
  ProviderStatus test() const override { return status(); }
  // Never fails; phrases no import covers come back as missing. A score
  // keeps the time of its import.
  std::expected<FetchOutcome, PopularityError> fetch(const FetchRequest& request) const override;

 private:
  // Never changed: a new import brings a new provider.
  const std::shared_ptr<const ImportedScores> scores_;
};

}  // namespace popularity
