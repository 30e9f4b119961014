/*
 * Finds and stores locale drafts by locale code, compared ignoring ASCII case. put_locale_draft
 * goes through the same lookup, so drafts added only through it stay at most one per locale under
 * that rule.
 */
#include "engine/workflows/optimizer/locale_draft.h"

#include <algorithm>

#include "quor-core/text/ascii.h"

namespace engine::workflows::optimizer {

namespace {

// Drafts is a (const) vector of drafts.
template <typename Drafts>
auto* first_draft_for(Drafts& locales, std::string_view locale) {
  // The first match wins. For example, "en-us" finds a draft stored as "en-US".
  const auto found = std::ranges::find_if(locales, [locale](const LocaleDraft& draft) {
    return quor_core::equals_ignoring_ascii_case(draft.locale, locale);
  });
  return found == locales.end() ? nullptr : &*found;
}

}  // namespace

LocaleDraft* find_locale_draft(std::vector<LocaleDraft>& locales, std::string_view locale) {
  return first_draft_for(locales, locale);
}

const LocaleDraft* find_locale_draft(const std::vector<LocaleDraft>& locales,
                                     std::string_view locale) {
  return first_draft_for(locales, locale);
}

void put_locale_draft(std::vector<LocaleDraft>& locales, LocaleDraft draft) {
  // A replacement brings the new draft's own locale spelling, so putting "EN-us" over "en-US"
  // stores "EN-us".
  if (LocaleDraft* stored = find_locale_draft(locales, draft.locale)) {
    *stored = std::move(draft);
  } else {
    locales.push_back(std::move(draft));
  }
}

}  // namespace engine::workflows::optimizer
