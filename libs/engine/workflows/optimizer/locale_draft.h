#pragma once

// One target locale of a localisation: the listing written for it, the
// local phrases measured for each core phrase, where the draft stands, and
// how it compares with the live listing. The optimizer document keeps one
// per locale and stores them as camelCase JSON.
#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/api/optimizer_records.h"

namespace engine::workflows::optimizer {

using api::LocaleDraft;
using api::LocaleMetrics;
using api::LocaleStatus;
using api::to_value;

// The first draft for `locale`, its code compared ignoring ASCII case (a
// document holds at most one per locale by that rule); nullptr when none.
LocaleDraft* find_locale_draft(std::vector<LocaleDraft>& locales, std::string_view locale);
const LocaleDraft* find_locale_draft(const std::vector<LocaleDraft>& locales,
                                     std::string_view locale);

// Stores a draft: in place of the locale's draft when it has one, else
// after the others.
void put_locale_draft(std::vector<LocaleDraft>& locales, LocaleDraft draft);

}  // namespace engine::workflows::optimizer
