/*
 * Holds the compiled-in market data for both stores: a market table per store, one table of
 * country figures shared by the two, and a locale table per store that names each store locale's
 * home country. The three accessors return spans over these constexpr arrays, which have static
 * storage, so callers may keep the spans and the string_views inside them for the whole program.
 * markets.cpp joins each market row to the figures row with the same country code, compared with
 * ==, so the codes must match byte for byte between the tables. Locales are resolved through the
 * locale table and then find_market. Static assertions pin every table's row count.
 */
#include "quor-core/market_tables.h"

#include <array>

namespace quor_core::market_tables {
namespace {

// A typed empty value for the language-id column of App Store rows that have no language id. Rows
// that end after the featured column, as every Google Play row does, get both Apple ids empty from
// MarketRow's default member initializers instead. store_markets keeps the table's row order, so
// the us row comes first in the App Store list.
constexpr std::optional<std::uint32_t> kNone = std::nullopt;

// clang-format off
// The United States first; same rows in both stores except China (App Store
// only).
constexpr auto kAppleMarkets = std::to_array<MarketRow>({
    // country, search language, listing locales, English search, featured, storefront id, language id
    {"us", "en", "en-US, es-MX, zh-Hans, zh-Hant, fr-FR, ko, pt-BR, ru, vi, ar-SA", true, true, 143441, 1},
    {"gb", "en", "en-GB, en-US", true, true, 143444, 2},
    {"ca", "en", "en-CA, fr-CA", true, true, 143455, 6},
    {"au", "en", "en-AU, en-GB", true, true, 143460, 27},
    {"nz", "en", "en-GB, en-AU", true, true, 143461, 2},
    {"ie", "en", "en-GB", true, true, 143449, 2},
    {"de", "de", "de-DE, en-GB", false, true, 143443, 4},
    {"at", "de", "de-DE, en-GB", false, true, 143445, 4},
    {"ch", "de", "de-DE, fr-FR, it, en-GB", false, true, 143459, 4},
    {"fr", "fr", "fr-FR, en-GB", false, true, 143442, 3},
    {"be", "nl", "nl-NL, fr-FR, en-GB", false, true, 143446, kNone},
    {"nl", "nl", "nl-NL, en-GB", false, true, 143452, 10},
    {"it", "it", "it, en-GB", false, true, 143450, 7},
    {"es", "es", "es-ES, ca, en-GB", false, true, 143454, 8},
    {"pt", "pt-PT", "pt-PT, en-GB", false, true, 143453, 24},
    {"se", "sv", "sv, en-GB", false, true, 143456, 17},
    {"no", "nb", "no, en-GB", false, true, 143457, kNone},
    {"dk", "da", "da, en-GB", false, true, 143458, kNone},
    {"fi", "fi", "fi, en-GB", false, true, 143447, kNone},
    {"pl", "pl", "pl, en-GB", false, true, 143478, kNone},
    {"cz", "cs", "cs, en-GB", false, false, 143489, kNone},
    {"sk", "sk", "sk, en-GB", false, false, 143496, kNone},
    {"hu", "hu", "hu, en-GB", false, false, 143482, kNone},
    {"ro", "ro", "ro, en-GB", false, false, 143487, kNone},
    {"gr", "el", "el, en-GB", false, false, 143448, kNone},
    {"hr", "hr", "hr, en-GB", false, false, 143494, kNone},
    {"si", "sl", "sl-SI, en-GB", false, false, 143499, kNone},
    {"tr", "tr", "tr, en-GB", false, true, 143480, kNone},
    {"ru", "ru", "ru, uk, en-GB", false, true, 143469, 16},
    {"ua", "uk", "uk, ru, en-GB", false, false, 143492, kNone},
    {"il", "he", "he, en-GB", false, false, 143491, kNone},
    {"sa", "ar", "ar-SA, en-GB", false, true, 143479, kNone},
    {"ae", "ar", "ar-SA, en-GB", false, true, 143481, kNone},
    {"eg", "ar", "ar-SA, en-GB", false, false, 143516, kNone},
    {"in", "en", "en-GB, hi, bn-BD, gu-IN, kn-IN, ml-IN, mr-IN, or-IN, pa-IN, ta-IN, te-IN", true, true, 143467, 2},
    {"id", "id", "id, en-GB", false, true, 143476, kNone},
    {"my", "ms", "ms, en-GB, zh-Hans", false, false, 143473, kNone},
    {"th", "th", "th, en-GB", false, false, 143475, kNone},
    {"vn", "vi", "vi, en-GB", false, false, 143471, kNone},
    {"ph", "en", "en-US, en-GB", true, false, 143474, 2},
    {"sg", "en", "en-GB, zh-Hans", true, true, 143464, 2},
    {"hk", "zh-Hant", "zh-Hant, en-GB", false, true, 143463, 18},
    {"tw", "zh-Hant", "zh-Hant, en-GB", false, true, 143470, 18},
    {"cn", "zh-Hans", "zh-Hans, en-GB", false, true, 143465, 19},
    {"jp", "ja", "ja, en-US", false, true, 143462, 9},
    {"kr", "ko", "ko, en-GB", false, true, 143466, 13},
    {"za", "en", "en-GB", true, false, 143472, 2},
    {"ng", "en", "en-GB", true, false, 143561, 2},
    {"br", "pt-BR", "pt-BR, en-GB", false, true, 143503, 15},
    {"mx", "es", "es-MX, en-GB", false, true, 143468, 28},
    {"ar", "es", "es-MX, en-GB", false, false, 143505, 28},
    {"cl", "es", "es-MX, en-GB", false, false, 143483, 28},
    {"co", "es", "es-MX, en-GB", false, false, 143501, 28},
    {"pk", "en", "ur-PK, en-GB", true, false, 143477, 2},
});

// In both market tables, split_locales splits the listing-locales column on exactly a comma and a
// space, so entries joined by a bare comma would stay one locale. The first entry becomes the
// market's main locale in market_main_locale. Google Play rows carry no Apple ids, and this table
// has no cn row. That makes it 53 rows long against the App Store's 54, and
// find_market(Store::Google, "cn") returns nullptr.
constexpr auto kGoogleMarkets = std::to_array<MarketRow>({
    // country, search language, listing locales, English search, featured
    {"us", "en", "en-US, es-US", true, true},
    {"gb", "en", "en-GB, en-US", true, true},
    {"ca", "en", "en-CA, fr-CA, en-US", true, true},
    {"au", "en", "en-AU, en-US", true, true},
    {"nz", "en", "en-GB, en-AU, en-US", true, false},
    {"ie", "en", "en-GB, en-US", true, false},
    {"de", "de", "de-DE, en-US", false, true},
    {"at", "de", "de-DE, en-US", false, true},
    {"ch", "de", "de-DE, fr-FR, it-IT, en-US", false, true},
    {"fr", "fr", "fr-FR, en-US", false, true},
    {"be", "nl", "nl-NL, fr-FR, en-US", false, false},
    {"nl", "nl", "nl-NL, en-US", false, true},
    {"it", "it", "it-IT, en-US", false, true},
    {"es", "es", "es-ES, ca, en-US", false, true},
    {"pt", "pt-PT", "pt-PT, en-US", false, false},
    {"se", "sv", "sv-SE, en-US", false, true},
    {"no", "no", "no-NO, en-US", false, false},
    {"dk", "da", "da-DK, en-US", false, false},
    {"fi", "fi", "fi-FI, en-US", false, false},
    {"pl", "pl", "pl-PL, en-US", false, true},
    {"cz", "cs", "cs-CZ, en-US", false, false},
    {"sk", "sk", "sk, en-US", false, false},
    {"hu", "hu", "hu-HU, en-US", false, false},
    {"ro", "ro", "ro, en-US", false, false},
    {"gr", "el", "el-GR, en-US", false, false},
    {"hr", "hr", "hr, en-US", false, false},
    {"si", "sl", "sl, en-US", false, false},
    {"tr", "tr", "tr-TR, en-US", false, true},
    {"ru", "ru", "ru-RU, en-US", false, true},
    {"ua", "uk", "uk, ru-RU, en-US", false, false},
    {"il", "he", "iw-IL, en-US", false, false},
    {"sa", "ar", "ar, en-US", false, true},
    {"ae", "ar", "ar, en-US", false, true},
    {"eg", "ar", "ar, en-US", false, false},
    {"in", "en", "en-IN, hi-IN, en-US", true, true},
    {"id", "id", "id, en-US", false, true},
    {"my", "ms", "ms-MY, ms, en-US", false, false},
    {"th", "th", "th, en-US", false, true},
    {"vn", "vi", "vi, en-US", false, true},
    {"ph", "en", "fil, en-US", true, true},
    {"sg", "en", "en-SG, zh-CN, en-US", true, false},
    {"hk", "zh-HK", "zh-HK, zh-TW, en-US", false, false},
    {"tw", "zh-TW", "zh-TW, en-US", false, true},
    {"jp", "ja", "ja-JP, en-US", false, true},
    {"kr", "ko", "ko-KR, en-US", false, true},
    {"za", "en", "en-ZA, en-US", true, false},
    {"ng", "en", "en-US, en-GB", true, false},
    {"br", "pt-BR", "pt-BR, en-US", false, true},
    {"mx", "es-419", "es-419, en-US", false, true},
    {"ar", "es-419", "es-419, en-US", false, false},
    {"cl", "es-419", "es-419, en-US", false, false},
    {"co", "es-419", "es-419, en-US", false, false},
    {"pk", "en", "ur, en-US", true, false},
});
// clang-format on

constexpr std::string_view kRussiaNote =
    "Store payments to Apple/Google are largely blocked; paid apps and subscriptions rarely "
    "convert";
// The access notes are string_views into these constants, which have static storage, so the
// FiguresRow views never dangle. make_market copies a non-empty note into a std::string and leaves
// the note out when the row holds the empty text.
constexpr std::string_view kIndiaNote = "Very price-sensitive market with low paid conversion";
// Each figures row below carries both the iOS and the Android share, and make_market picks one by
// store, so one row serves both market tables. The access column multiplies market_weight
// directly: the 0.5 on the China row halves that market's weight, which lowers its potential by 3
// × log10 2 ≈ 0.9 points unless the clamp applies.
constexpr std::string_view kChinaNote =
    "Requires an ICP filing and local compliance; Google Play is not available";

// clang-format off
constexpr auto kFigures = std::to_array<FiguresRow>({
    // country, name, population (M), smartphone users (M), iOS share, Android share, GDP PPP per head, access, access note
    {"us", "United States", 335, 290, 0.57, 0.43, 85000, 1, ""},
    {"gb", "United Kingdom", 68, 58, 0.5, 0.5, 58000, 1, ""},
    {"ca", "Canada", 40, 33, 0.58, 0.42, 60000, 1, ""},
    {"au", "Australia", 27, 23, 0.55, 0.45, 66000, 1, ""},
    {"nz", "New Zealand", 5.2, 4.4, 0.47, 0.53, 52000, 1, ""},
    {"ie", "Ireland", 5.3, 4.5, 0.5, 0.5, 90000, 1, ""},
    {"de", "Germany", 84, 68, 0.36, 0.64, 66000, 1, ""},
    {"at", "Austria", 9.1, 7.6, 0.38, 0.62, 70000, 1, ""},
    {"ch", "Switzerland", 8.9, 7.6, 0.55, 0.45, 90000, 1, ""},
    {"fr", "France", 68, 56, 0.35, 0.65, 58000, 1, ""},
    {"be", "Belgium", 11.8, 9.6, 0.4, 0.6, 66000, 1, ""},
    {"nl", "Netherlands", 17.9, 15.5, 0.43, 0.57, 72000, 1, ""},
    {"it", "Italy", 59, 48, 0.28, 0.72, 55000, 1, ""},
    {"es", "Spain", 48, 41, 0.22, 0.78, 50000, 1, ""},
    {"pt", "Portugal", 10.4, 8.4, 0.25, 0.75, 45000, 1, ""},
    {"se", "Sweden", 10.5, 9, 0.53, 0.47, 66000, 1, ""},
    {"no", "Norway", 5.5, 4.8, 0.55, 0.45, 95000, 1, ""},
    {"dk", "Denmark", 5.9, 5.1, 0.55, 0.45, 74000, 1, ""},
    {"fi", "Finland", 5.6, 4.7, 0.35, 0.65, 60000, 1, ""},
    {"pl", "Poland", 37, 30, 0.2, 0.8, 45000, 1, ""},
    {"cz", "Czechia", 10.9, 8.6, 0.22, 0.78, 50000, 1, ""},
    {"sk", "Slovakia", 5.4, 4.3, 0.17, 0.83, 40000, 1, ""},
    {"hu", "Hungary", 9.6, 7.4, 0.2, 0.8, 42000, 1, ""},
    {"ro", "Romania", 19, 14.5, 0.18, 0.82, 42000, 1, ""},
    {"gr", "Greece", 10.4, 8, 0.17, 0.83, 38000, 1, ""},
    {"hr", "Croatia", 3.9, 3, 0.18, 0.82, 42000, 1, ""},
    {"si", "Slovenia", 2.1, 1.7, 0.2, 0.8, 50000, 1, ""},
    {"tr", "Turkey", 85, 70, 0.17, 0.83, 40000, 1, ""},
    {"ru", "Russia", 144, 106, 0.3, 0.7, 38000, 0.1, kRussiaNote},
    {"ua", "Ukraine", 37, 25, 0.2, 0.8, 15000, 1, ""},
    {"il", "Israel", 9.8, 7.8, 0.4, 0.6, 52000, 1, ""},
    {"sa", "Saudi Arabia", 36, 31, 0.4, 0.6, 65000, 1, ""},
    {"ae", "United Arab Emirates", 9.5, 9, 0.45, 0.55, 80000, 1, ""},
    {"eg", "Egypt", 110, 60, 0.07, 0.93, 17000, 1, ""},
    {"in", "India", 1430, 700, 0.04, 0.95, 10000, 0.6, kIndiaNote},
    {"id", "Indonesia", 278, 190, 0.1, 0.9, 15000, 1, ""},
    {"my", "Malaysia", 34, 30, 0.2, 0.8, 35000, 1, ""},
    {"th", "Thailand", 72, 55, 0.25, 0.75, 22000, 1, ""},
    {"vn", "Vietnam", 99, 70, 0.3, 0.7, 14000, 1, ""},
    {"ph", "Philippines", 115, 80, 0.13, 0.87, 10500, 1, ""},
    {"sg", "Singapore", 5.9, 5.2, 0.4, 0.6, 130000, 1, ""},
    {"hk", "Hong Kong", 7.5, 6.6, 0.55, 0.45, 70000, 1, ""},
    {"tw", "Taiwan", 23.4, 20, 0.5, 0.5, 73000, 1, ""},
    {"cn", "China", 1410, 1050, 0.22, 0.78, 23000, 0.5, kChinaNote},
    {"jp", "Japan", 124, 100, 0.65, 0.35, 50000, 1, ""},
    {"kr", "South Korea", 51.7, 48, 0.25, 0.75, 55000, 1, ""},
    {"za", "South Africa", 60, 35, 0.15, 0.85, 15000, 1, ""},
    {"ng", "Nigeria", 220, 100, 0.05, 0.95, 6000, 1, ""},
    {"br", "Brazil", 216, 160, 0.15, 0.85, 20000, 1, ""},
    {"mx", "Mexico", 129, 100, 0.25, 0.75, 24000, 1, ""},
    {"ar", "Argentina", 46, 36, 0.12, 0.88, 28000, 1, ""},
    {"cl", "Chile", 19.6, 16, 0.25, 0.75, 32000, 1, ""},
    {"co", "Colombia", 52, 38, 0.15, 0.85, 21000, 1, ""},
    {"pk", "Pakistan", 240, 110, 0.04, 0.96, 6500, 1, ""},
});
// clang-format on

// Each locale's home country; first match wins.
constexpr auto kAppleLocales = std::to_array<StoreLocale>({
    {"ar-SA", "sa"}, {"bn-BD", "in"}, {"ca", "es"},    {"zh-Hans", "cn"}, {"zh-Hant", "tw"},
    {"hr", "hr"},    {"cs", "cz"},    {"da", "dk"},    {"nl-NL", "nl"},   {"en-AU", "au"},
    {"en-CA", "ca"}, {"en-GB", "gb"}, {"en-US", "us"}, {"fi", "fi"},      {"fr-FR", "fr"},
    {"fr-CA", "ca"}, {"de-DE", "de"}, {"el", "gr"},    {"gu-IN", "in"},   {"he", "il"},
    {"hi", "in"},    {"hu", "hu"},    {"id", "id"},    {"it", "it"},      {"ja", "jp"},
    {"kn-IN", "in"}, {"ko", "kr"},    {"ms", "my"},    {"ml-IN", "in"},   {"mr-IN", "in"},
    {"no", "no"},    {"or-IN", "in"}, {"pa-IN", "in"}, {"pl", "pl"},      {"pt-BR", "br"},
    {"pt-PT", "pt"}, {"ro", "ro"},    {"ru", "ru"},    {"sk", "sk"},      {"sl-SI", "si"},
    {"es-MX", "mx"}, {"es-ES", "es"}, {"sv", "se"},    {"ta-IN", "in"},   {"te-IN", "in"},
    {"th", "th"},    {"tr", "tr"},    {"uk", "ua"},    {"ur-PK", "pk"},   {"vi", "vn"},
});

// find_store_locale searches the locale tables front to back and folds case and '_' before
// comparing. Two rows that differ only in those would leave the later one unreachable. zh-CN
// points to sg because Google Play has no cn market row; a cn home country would make
// find_store_locale return nullptr. Both ms and ms-MY map to my.
constexpr auto kGoogleLocales = std::to_array<StoreLocale>({
    {"ar", "sa"},    {"ca", "es"},    {"cs-CZ", "cz"}, {"da-DK", "dk"},  {"de-DE", "de"},
    {"el-GR", "gr"}, {"en-AU", "au"}, {"en-CA", "ca"}, {"en-GB", "gb"},  {"en-IN", "in"},
    {"en-SG", "sg"}, {"en-US", "us"}, {"en-ZA", "za"}, {"es-419", "mx"}, {"es-ES", "es"},
    {"es-US", "us"}, {"fi-FI", "fi"}, {"fil", "ph"},   {"fr-CA", "ca"},  {"fr-FR", "fr"},
    {"hi-IN", "in"}, {"hr", "hr"},    {"hu-HU", "hu"}, {"id", "id"},     {"it-IT", "it"},
    {"iw-IL", "il"}, {"ja-JP", "jp"}, {"ko-KR", "kr"}, {"ms", "my"},     {"ms-MY", "my"},
    {"nl-NL", "nl"}, {"no-NO", "no"}, {"pl-PL", "pl"}, {"pt-BR", "br"},  {"pt-PT", "pt"},
    {"ro", "ro"},    {"ru-RU", "ru"}, {"sk", "sk"},    {"sl", "si"},     {"sv-SE", "se"},
    {"th", "th"},    {"tr-TR", "tr"}, {"uk", "ua"},    {"ur", "pk"},     {"vi", "vn"},
    {"zh-CN", "sg"}, {"zh-HK", "hk"}, {"zh-TW", "tw"},
});

// These are the row counts that markets.h documents for store_markets. The App Store's extra row
// is cn. Adding or removing a market row means changing these numbers too.
static_assert(kAppleMarkets.size() == 54 && kGoogleMarkets.size() == 53);
// One figures row per App Store market. The 53 Google Play countries are the same codes without
// cn, so every market row in both tables finds its figures and build_markets drops none.
static_assert(kFigures.size() == 54);
// The two locale tables differ in length because each store writes its locales in its own forms,
// such as it against it-IT.
static_assert(kAppleLocales.size() == 50 && kGoogleLocales.size() == 48);

}  // namespace

// Every store other than Apple gets the Google Play table. The span views a constexpr array with
// static storage, so it stays valid after the call.
std::span<const MarketRow> market_rows(Store store) {
  if (store == Store::Apple) return kAppleMarkets;
  return kGoogleMarkets;
}

// A single table for both stores; the store only decides which platform share make_market reads.
std::span<const FiguresRow> figures_rows() {
  return kFigures;
}

// As with market_rows, any store other than Apple gets the Google Play locale table.
std::span<const StoreLocale> locale_rows(Store store) {
  if (store == Store::Apple) return kAppleLocales;
  return kGoogleLocales;
}

}  // namespace quor_core::market_tables
