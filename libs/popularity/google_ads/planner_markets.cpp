/*
 * Maps country codes and language tags to the keyword planner's targeting ids through two fixed
 * tables, each searched linearly. Country lookups trim and lower-case the code before searching.
 * The geo target adds 2000 to the row's ISO numeric code, and the default language is the row's
 * language key. Language tags are lower-cased, '_' is turned into '-', and the tag is cut to its
 * primary subtag. Chinese is split by region or script, and a few subtags are moved to the older
 * keys the language table holds. Any miss yields none rather than a near match.
 */
#include "popularity/google_ads/planner_markets.h"

#include <algorithm>
#include <array>
#include <string>

#include "quor-core/text/ascii.h"

namespace popularity::google_ads {
namespace {

// A country row: the lower-case code that lookups compare against, the ISO numeric code behind the
// geo target, and the default language written as a language-table key ("iw" for Israel, "zh-tw"
// for Taiwan), so passing it to google_language_constant finds an id.
struct PlannerCountry {
  std::string_view code;
  std::uint16_t iso_numeric;
  std::string_view language;
};

// Searched front to back by exact code, so order is free but codes must stay lower case; an
// upper-case entry could never match the lowered input.
constexpr std::array<PlannerCountry, 64> kPlannerCountries = {{
    {"ae", 784, "ar"}, {"ar", 32, "es"},  {"at", 40, "de"},  {"au", 36, "en"},
    {"bd", 50, "bn"},  {"be", 56, "nl"},  {"bg", 100, "bg"}, {"br", 76, "pt"},
    {"ca", 124, "en"}, {"ch", 756, "de"}, {"cl", 152, "es"}, {"cn", 156, "zh-cn"},
    {"co", 170, "es"}, {"cz", 203, "cs"}, {"de", 276, "de"}, {"dk", 208, "da"},
    {"ee", 233, "et"}, {"eg", 818, "ar"}, {"es", 724, "es"}, {"fi", 246, "fi"},
    {"fr", 250, "fr"}, {"gb", 826, "en"}, {"gr", 300, "el"}, {"hk", 344, "zh-tw"},
    {"hr", 191, "hr"}, {"hu", 348, "hu"}, {"id", 360, "id"}, {"ie", 372, "en"},
    {"il", 376, "iw"}, {"in", 356, "en"}, {"is", 352, "is"}, {"it", 380, "it"},
    {"jp", 392, "ja"}, {"ke", 404, "en"}, {"kr", 410, "ko"}, {"kz", 398, "ru"},
    {"lt", 440, "lt"}, {"lv", 428, "lv"}, {"mx", 484, "es"}, {"my", 458, "ms"},
    {"ng", 566, "en"}, {"nl", 528, "nl"}, {"no", 578, "no"}, {"nz", 554, "en"},
    {"pe", 604, "es"}, {"ph", 608, "en"}, {"pk", 586, "ur"}, {"pl", 616, "pl"},
    {"pt", 620, "pt"}, {"ro", 642, "ro"}, {"rs", 688, "sr"}, {"ru", 643, "ru"},
    {"sa", 682, "ar"}, {"se", 752, "sv"}, {"sg", 702, "en"}, {"si", 705, "sl"},
    {"sk", 703, "sk"}, {"th", 764, "th"}, {"tr", 792, "tr"}, {"tw", 158, "zh-tw"},
    {"ua", 804, "uk"}, {"us", 840, "en"}, {"vn", 704, "vi"}, {"za", 710, "en"},
}};

// A language row: the key that google_language_constant searches for after normalising and
// remapping a tag, and the planner's numeric id returned for it.
struct PlannerLanguage {
  std::string_view code;
  std::uint32_t id;
};

// Google's published table of Google Ads language codes and their
// criterion ids; a language missing here makes a fetch for it fail as
// unsupported rather than be asked about the wrong language.
constexpr std::array<PlannerLanguage, 51> kPlannerLanguages = {{
    {"ar", 1019}, {"bg", 1020}, {"bn", 1056}, {"ca", 1038}, {"cs", 1021},    {"da", 1009},
    {"de", 1001}, {"el", 1022}, {"en", 1000}, {"es", 1003}, {"et", 1043},    {"fa", 1064},
    {"fi", 1011}, {"fr", 1002}, {"gu", 1072}, {"hi", 1023}, {"hr", 1039},    {"hu", 1024},
    {"id", 1025}, {"is", 1026}, {"it", 1004}, {"iw", 1027},  // Hebrew, under Google's older code
    {"ja", 1005}, {"kn", 1086}, {"ko", 1012}, {"lt", 1029}, {"lv", 1028},    {"ml", 1098},
    {"mr", 1101}, {"ms", 1102}, {"nl", 1010}, {"no", 1013},  // Norwegian (Bokmål and Nynorsk alike)
    {"pa", 1110}, {"pl", 1030}, {"pt", 1014}, {"ro", 1032}, {"ru", 1031},    {"sk", 1033},
    {"sl", 1034}, {"sr", 1035}, {"sv", 1015}, {"ta", 1130}, {"te", 1131},    {"th", 1044},
    {"tl", 1042},  // Filipino, under Google's older code
    {"tr", 1037}, {"uk", 1036}, {"ur", 1041}, {"vi", 1040}, {"zh-cn", 1017}, {"zh-tw", 1018},
}};

// The pointer refers into the static table, so it stays valid for the whole program; " US " and
// "us" both find the same row.
const PlannerCountry* find_planner_country(std::string_view country) {
  const std::string code = quor_core::ascii_lower(quor_core::trim_ascii_space(country));
  const auto found = std::ranges::find(kPlannerCountries, code, &PlannerCountry::code);
  return found == kPlannerCountries.end() ? nullptr : &*found;
}

// The table key of a tag's primary subtag: Google keeps older codes for
// some languages.
std::string planner_language_key(const std::string& primary) {
  // Only the primary subtag reaches here, so "nb-NO" arrives as "nb" and becomes "no"; any other
  // subtag passes through unchanged.
  if (primary == "fil") return "tl";
  if (primary == "he") return "iw";
  if (primary == "nb" || primary == "nn") return "no";
  return primary;
}

}  // namespace

std::optional<std::uint32_t> google_geo_target(std::string_view country) {
  const PlannerCountry* found = find_planner_country(country);
  if (!found) return std::nullopt;
  // For example, "us" gives 2000 + 840 = 2840.
  return 2000u + found->iso_numeric;
}

std::optional<std::string_view> google_default_language(std::string_view country) {
  const PlannerCountry* found = find_planner_country(country);
  if (!found) return std::nullopt;
  // A view into the constexpr table, so it never dangles.
  return found->language;
}

std::optional<std::uint32_t> google_language_constant(std::string_view tag) {
  std::string normal = quor_core::ascii_lower(quor_core::trim_ascii_space(tag));
  std::ranges::replace(normal, '_', '-');
  // With no '-', find gives npos and substr keeps the whole tag: "pt_BR" becomes "pt-br", with
  // primary "pt" and id 1014.
  const std::string primary = normal.substr(0, normal.find('-'));
  if (primary == "zh") {
    // The markers are searched anywhere in the whole tag, not per subtag. "zh-Hant" and
    // "zh-Hans-TW" give 1018, while "zh" and "zh-CN" give 1017.
    const bool traditional = normal.find("tw") != std::string::npos ||
                             normal.find("hk") != std::string::npos ||
                             normal.find("hant") != std::string::npos;
    return traditional ? 1018u : 1017u;
  }
  const std::string key = planner_language_key(primary);
  const auto found = std::ranges::find(kPlannerLanguages, key, &PlannerLanguage::code);
  // A language with no row gives none, so the fetch is refused rather than sent with a different
  // language.
  if (found == kPlannerLanguages.end()) return std::nullopt;
  return found->id;
}

}  // namespace popularity::google_ads
