#pragma once

// The planner's targeting: the countries it is asked about, each with its
// geographic target and default language, and the languages it knows.
#include <cstdint>
#include <optional>
#include <string_view>

namespace popularity::google_ads {

// 2000 plus the ISO 3166-1 numeric code of a supported country ("us" gives
// 2840); the code is trimmed and read in any case. None for other codes.
std::optional<std::uint32_t> google_geo_target(std::string_view country);

// The language the planner uses for a supported country when the request
// names none ("br" gives "pt").
std::optional<std::string_view> google_default_language(std::string_view country);

// The planner's language id for a language tag ("pt-BR" 1014, "zh-Hant"
// 1018, "he" 1027, "nb-NO" 1013, "fil" 1042); none for a language it has
// no id for.
std::optional<std::uint32_t> google_language_constant(std::string_view tag);

}  // namespace popularity::google_ads
