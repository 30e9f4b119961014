#include "quor-core/metrics/coverage.h"

#include <array>
#include <utility>

#include "quor-core/text/fold.h"
#include "quor-core/text/matching.h"

namespace quor_core {
namespace {

struct Tier {
  std::span<const ListingField> fields;
  double weight;
};

constexpr std::array<ListingField, 2> kAppleTier1 = {ListingField::Title, ListingField::Subtitle};
constexpr std::array<ListingField, 3> kAppleTier2 = {ListingField::Title, ListingField::Subtitle,
                                                     ListingField::Keywords};
constexpr std::array<ListingField, 1> kGoogleTier1 = {ListingField::Title};
constexpr std::array<ListingField, 2> kGoogleTier2 = {ListingField::Title,
                                                      ListingField::ShortDescription};
constexpr std::array<ListingField, 3> kGoogleTier3 = {
    ListingField::Title, ListingField::ShortDescription, ListingField::Description};

constexpr std::array<Tier, 2> kAppleTiers = {Tier{kAppleTier1, 1.0}, Tier{kAppleTier2, 0.5}};
constexpr std::array<Tier, 3> kGoogleTiers = {Tier{kGoogleTier1, 1.0}, Tier{kGoogleTier2, 0.75},
                                              Tier{kGoogleTier3, 0.25}};

std::span<const Tier> tiers_of(Store store) {
  if (store == Store::Apple) return kAppleTiers;
  return kGoogleTiers;
}

// A tier as its growing field prefixes: prefix i joins the tier's first i + 1
// fields, so the first prefix that covers a phrase ends at the field the
// phrase reaches into.
struct FoldedTier {
  std::vector<std::pair<FoldedText, ListingField>> prefixes;
  double weight;
};

// The tiers share fields, so each field is folded once. Folding the fields
// joined by spaces is the same as joining their folds.
std::vector<FoldedTier> fold_tiers(Store store, const Listing& listing) {
  std::array<std::optional<FoldedText>, kListingFields.size()> folded_fields;
  std::vector<FoldedTier> tiers;
  for (const Tier& tier : tiers_of(store)) {
    FoldedTier folded_tier{{}, tier.weight};
    FoldedText text;
    for (ListingField field : tier.fields) {
      if (const std::optional<std::string>& value = listing.field(field)) {
        auto& folded = folded_fields[static_cast<std::size_t>(field)];
        if (!folded) folded = fold_text(*value);
        text = concat_folded(text, *folded);
      }
      folded_tier.prefixes.emplace_back(text, field);
    }
    tiers.push_back(std::move(folded_tier));
  }
  return tiers;
}

bool covers(const FoldedText& text, const FoldedText& phrase) {
  return !phrase.tokens.empty() && all_tokens_occur_in(phrase.tokens, text);
}

// The field a covering tier names for a phrase: the last field of its
// shortest covering prefix. A phrase wholly in the title is the title's,
// not the subtitle's because the tier ends there; one split over title and
// subtitle is the subtitle's, the field it needs last.
std::optional<ListingField> covering_field(const FoldedTier& tier, const FoldedText& phrase) {
  for (const auto& [text, field] : tier.prefixes) {
    if (covers(text, phrase)) return field;
  }
  return std::nullopt;
}

}  // namespace

CoverageReport keyword_coverage(Store store, const Listing& listing,
                                std::span<const CoveragePhrase> phrases) {
  const std::vector<FoldedTier> tiers = fold_tiers(store, listing);
  CoverageReport report;
  double covered_difficulty = 0;
  for (const CoveragePhrase& input : phrases) {
    const FoldedText phrase = fold_text(input.phrase);
    PhraseCoverage coverage{input.phrase, 0.0, 0.0, std::nullopt};
    for (const FoldedTier& tier : tiers) {
      coverage.field = covering_field(tier, phrase);
      if (!coverage.field) continue;
      coverage.weight = tier.weight;
      break;
    }
    coverage.value = input.volume * (1.0 - input.difficulty / 200.0) * coverage.weight;
    report.total += coverage.value;
    if (coverage.field) {
      ++report.covered;
      covered_difficulty += input.difficulty;
    }
    report.phrases.push_back(std::move(coverage));
  }
  if (report.covered > 0) {
    report.mean_difficulty = covered_difficulty / static_cast<double>(report.covered);
  }
  return report;
}

}  // namespace quor_core
