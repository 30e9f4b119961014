/*
 * Analyzes a block of listing copy against target phrases. The text is folded into word tokens
 * once. Each target is folded the same way and counted as non-overlapping whole-word runs, giving
 * its density and stuffed flag. The field's character count, limit and coverage are added, and the
 * warnings are built from those results. The small helpers give the field limits, labels, each
 * store's fields and the error texts used by the commands that edit copy.
 */
#include "engine/workflows/optimizer/copy_analysis.h"

#include <algorithm>
#include <limits>

#include <fmt/format.h>

#include "quor-core/json/number_text.h"
#include "quor-core/text/fold.h"
#include "quor-core/text/utf8.h"

namespace engine::workflows::optimizer {
namespace {

// Any phrase reaching this many occurrences is stuffed, whatever its density.
constexpr std::uint32_t kStuffingRepeats = 7;
// Density threshold in percent of the words, applied only from two occurrences up.
constexpr double kStuffingDensity = 3.0;

// Clamps counts into uint32_t so very large inputs saturate instead of wrapping.
std::uint32_t cap_copy_count(std::size_t n) {
  return static_cast<std::uint32_t>(
      std::min<std::size_t>(n, std::numeric_limits<std::uint32_t>::max()));
}

// Whole-token runs equal to the phrase, scanning on past each match.
std::size_t count_phrase_runs(std::span<const std::string> words,
                              std::span<const std::string> phrase) {
  const std::size_t k = phrase.size();
  if (k == 0 || k > words.size()) return 0;
  std::size_t count = 0;
  // After a match, j skips the whole phrase, so matches never overlap: in "a a a", the phrase "a
  // a" counts once (j=0 matches, j=2, and 2+2>3 ends the scan).
  for (std::size_t j = 0; j + k <= words.size();) {
    if (std::ranges::equal(words.subspan(j, k), phrase)) {
      ++count;
      j += k;
    } else {
      ++j;
    }
  }
  return count;
}

PhraseDensity measure_target_phrase(std::span<const std::string> words, const std::string& target) {
  const std::vector<std::string> phrase = quor_core::fold_text(target).tokens;
  const std::size_t occurrences = count_phrase_runs(words, phrase);
  // Density is the share of the words taken by the phrase: a 2-word phrase found 3 times in 100
  // words gives 2*3/100*100 = 6.0. The max with 1 keeps an empty text from dividing by zero.
  const double exact = static_cast<double>(phrase.size() * occurrences) /
                       static_cast<double>(std::max<std::size_t>(words.size(), 1)) * 100.0;
  // Decided on the unrounded density: 3 occurrences at 6.0% are stuffed, a single occurrence is
  // never stuffed, and 7 are stuffed at any density.
  const bool stuffed =
      occurrences >= kStuffingRepeats || (occurrences >= 2 && exact > kStuffingDensity);
  return {target, cap_copy_count(occurrences), quor_core::json::round_to_tenth(exact), stuffed};
}

}  // namespace

std::uint32_t copy_field_limit(CopyField field) {
  return field == CopyField::PromotionalText ? 170 : 4000;
}

std::string_view copy_field_label(quor_core::Store store, CopyField field) {
  if (field == CopyField::PromotionalText) return "promotional text";
  return store == quor_core::Store::Google ? "full description" : "description";
}

std::span<const CopyField> store_copy_fields(quor_core::Store store) {
  static constexpr CopyField kApple[] = {CopyField::Description, CopyField::PromotionalText};
  static constexpr CopyField kGoogle[] = {CopyField::Description};
  if (store == quor_core::Store::Google) return kGoogle;
  return kApple;
}

std::string copy_too_long_text(quor_core::Store store, CopyField field, std::size_t chars) {
  return fmt::format("the {} is {} characters (max {})", copy_field_label(store, field), chars,
                     copy_field_limit(field));
}

ApiError copy_field_not_in_store(quor_core::Store store, CopyField field) {
  return ApiError::invalid_input(fmt::format("{} listings have no {}",
                                             quor_core::store_display_name(store),
                                             copy_field_label(store, field)));
}

CopyAnalysis analyze_copy_field(quor_core::Store store, CopyField field, std::string_view text,
                                std::span<const std::string> targets) {
  const std::vector<std::string> words = quor_core::fold_text(text).tokens;
  CopyAnalysis analysis;
  analysis.field = field;
  // Only Google Play's description is marked indexed, which later enables the missing-phrase
  // warnings.
  analysis.indexed = store == quor_core::Store::Google && field == CopyField::Description;
  // Counts characters, not bytes, so the limit check matches what a user sees.
  analysis.chars = cap_copy_count(quor_core::utf8::count_chars(text));
  analysis.limit = copy_field_limit(field);
  analysis.words = cap_copy_count(words.size());

  std::size_t found = 0;
  for (const std::string& target : targets) {
    analysis.phrases.push_back(measure_target_phrase(words, target));
    if (analysis.phrases.back().occurrences > 0) ++found;
  }
  // With no targets, coverage keeps the record's default rather than dividing by zero.
  if (!targets.empty())
    analysis.coverage = static_cast<double>(found) / static_cast<double>(targets.size());

  const std::string_view label = copy_field_label(store, field);
  // Text made only of white space counts as blank.
  const bool blank = quor_core::utf8::trim_white_space(text).empty();
  std::vector<std::string>& warnings = analysis.warnings;
  if (blank) warnings.push_back(fmt::format("the {} is empty", label));
  if (analysis.chars > analysis.limit)
    warnings.push_back(copy_too_long_text(store, field, analysis.chars));
  for (const PhraseDensity& entry : analysis.phrases) {
    if (entry.stuffed)
      warnings.push_back(fmt::format(
          "\"{}\" appears {} times ({:.1f}% of the words): keyword stuffing; keep it under {}%",
          entry.phrase, entry.occurrences, entry.density, kStuffingDensity));
  }
  // A blank indexed description gets only the empty warning, not one missing-phrase warning per
  // target.
  if (analysis.indexed && !blank) {
    for (const PhraseDensity& entry : analysis.phrases) {
      if (entry.occurrences == 0)
        warnings.push_back(
            fmt::format("\"{}\" is missing; Google indexes the {}", entry.phrase, label));
    }
  }
  return analysis;
}

}  // namespace engine::workflows::optimizer
