/*
 * Turns a listing into readable problem texts for a store. Length and field-support findings come
 * first. Apple listings then get keyword comma checks and a check for significant words repeated
 * across title, subtitle and keywords. Every store gets a check for brand terms in that store's
 * brand-term fields. Listings outside Apple with a title get a check for promotional claims in the
 * title. lint_locale_listing wraps all of this as a draft check that first builds the locale
 * listing from an AI draft, and problems appear in the order the checks run.
 */
#include "engine/workflows/optimizer/lint_listing.h"

#include <array>
#include <map>
#include <optional>
#include <set>
#include <string_view>
#include <utility>
#include <variant>

#include <fmt/format.h>

#include "ai/tasks/listing_draft.h"
#include "quor-core/metrics/lint.h"
#include "quor-core/text/fold.h"
#include "quor-core/text/utf8.h"

namespace engine::workflows::optimizer {
namespace {

using quor_core::ListingField;

std::string_view lint_field_label(ListingField field) {
  switch (field) {
    case ListingField::Title:
      return "title";
    case ListingField::Subtitle:
      return "subtitle";
    case ListingField::Keywords:
      return "keyword field";
    case ListingField::ShortDescription:
      return "short description";
    case ListingField::Description:
      return "description";
    case ListingField::PromotionalText:
      return "promotional text";
  }
  // Reached only for a value outside the enumerators, which gives an empty label.
  return "";
}

// The texts of the length and listed-word findings; a listed word is worded
// as a name the store does not allow.
std::string lint_issue_text(const quor_core::LintIssue& issue) {
  if (const auto* long_field = std::get_if<quor_core::TooLong>(&issue))
    return fmt::format("{} is {} characters (max {})", lint_field_label(long_field->field),
                       long_field->length, long_field->limit);
  if (const auto* unused = std::get_if<quor_core::NotSupported>(&issue))
    return fmt::format("{} is not used by this store", lint_field_label(unused->field));
  // Any issue that is neither too long nor unsupported is taken to be a listed word.
  const auto& listed = std::get<quor_core::ListedWord>(issue);
  return fmt::format("\"{}\" is not allowed in the {}", listed.word,
                     lint_field_label(listed.field));
}

// Entries split at every comma, spaces kept: a space after a comma, and an
// entry left blank in a field that is not blank as a whole.
void lint_keyword_commas(std::string_view keywords, std::vector<std::string>& problems) {
  // Each flag is set once however many entries trigger it, so each problem is reported at most
  // once. For example, "a, b,,c" splits into "a", " b", "" and "c" and gives both problems.
  bool space_after_comma = false;
  bool blank_entry = false;
  std::size_t start = 0;
  for (bool first = true;; first = false) {
    const std::size_t comma = keywords.find(',', start);
    // On the last entry `comma` is npos, and substr clamps the length to the rest of the text.
    const std::string_view entry = keywords.substr(start, comma - start);
    // A leading space on the first entry is not flagged; only spaces after a comma are.
    if (!first && !entry.empty() && entry.front() == ' ') space_after_comma = true;
    if (quor_core::utf8::trim_white_space(entry).empty()) blank_entry = true;
    if (comma == std::string_view::npos) break;
    start = comma + 1;
  }
  if (space_after_comma) problems.emplace_back("remove spaces after commas in the keyword field");
  // An empty or all-blank field has one blank entry, but that is not reported here.
  if (blank_entry && !quor_core::utf8::trim_white_space(keywords).empty())
    problems.emplace_back("the keyword field has an empty entry");
}

// Each significant word once, at its first repetition: in another field
// than the one it first appeared in, or twice in the keyword field.
void lint_repeated_words(const quor_core::Listing& listing, const quor_core::GenericWords& generic,
                         std::vector<std::string>& problems) {
  static constexpr std::array kFields = {ListingField::Title, ListingField::Subtitle,
                                         ListingField::Keywords};
  // Keys are folded tokens, so repeats are found regardless of case or other differences the
  // folding removes.
  std::map<std::string, ListingField, std::less<>> first_field;
  std::set<std::string, std::less<>> reported;
  for (const ListingField field : kFields) {
    const std::optional<std::string>& text = listing.field(field);
    if (!text) continue;
    quor_core::FoldedText folded = quor_core::fold_text(*text);
    for (std::string& word : folded.tokens) {
      if (generic.contains(word)) continue;
      const auto seen = first_field.find(word);
      if (seen == first_field.end()) {
        // The word is moved only on this path; later steps use the map entry, not `word`.
        first_field.emplace(std::move(word), field);
        continue;
      }
      // A word seen twice in the title or subtitle is not a repeat, but twice in the keywords is;
      // "photo" in the title, then in the subtitle, gives "\"photo\" in the subtitle repeats the
      // title".
      const bool repeats = seen->second != field || field == ListingField::Keywords;
      // `reported` keeps each word to one problem, at its first repetition.
      if (repeats && reported.insert(word).second)
        problems.push_back(fmt::format("\"{}\" in the {} repeats the {}", word,
                                       lint_field_label(field), lint_field_label(seen->second)));
    }
  }
}

// Listed words in the title, then the sign that folding would drop.
void lint_promotional_claims(const quor_core::Listing& listing,
                             std::vector<std::string>& problems) {
  static constexpr std::array kTitle = {ListingField::Title};
  quor_core::ListedWordLint claims(listing, kTitle, quor_core::kPromotionalWords);
  while (const auto claim = claims.next_listed_word_issue())
    problems.push_back(fmt::format("promotional claim \"{}\" in the title",
                                   std::get<quor_core::ListedWord>(*claim).word));
  // Dereferences the title, which the caller checks before calling.
  if (listing.title->find(quor_core::kPromotionalSign) != std::string::npos)
    problems.push_back(
        fmt::format("promotional claim \"{}\" in the title", quor_core::kPromotionalSign));
}

}  // namespace

std::vector<std::string> lint_listing(quor_core::Store store, const quor_core::Listing& listing,
                                      const quor_core::GenericWords& generic) {
  std::vector<std::string> problems;
  quor_core::LengthLint lengths = quor_core::LengthLint::for_store(listing, store);
  while (const auto issue = lengths.next_length_issue())
    problems.push_back(lint_issue_text(*issue));

  const bool apple = store == quor_core::Store::Apple;
  // The keyword comma and repeated-word checks run only for Apple listings.
  if (apple && listing.keywords) lint_keyword_commas(*listing.keywords, problems);
  if (apple) lint_repeated_words(listing, generic, problems);

  // Brand-term findings run for every store, over the fields and terms that store lists.
  quor_core::ListedWordLint names(listing, quor_core::brand_term_fields(store),
                                  quor_core::brand_terms(store));
  while (const auto issue = names.next_listed_word_issue())
    problems.push_back(lint_issue_text(*issue));

  if (!apple && listing.title) lint_promotional_claims(listing, problems);
  return problems;
}

ai::tasks::DraftCheck lint_locale_listing(std::string locale,
                                          const quor_core::GenericWords& generic) {
  // `generic` is captured by reference, so it must outlive the returned check; the locale is
  // copied in.
  return [locale = std::move(locale), &generic](quor_core::Store store,
                                                const ai::tasks::ListingDraft& draft) {
    return lint_listing(store, ai::tasks::build_locale_listing(locale, store, draft), generic);
  };
}

}  // namespace engine::workflows::optimizer
