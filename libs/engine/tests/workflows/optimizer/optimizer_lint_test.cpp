/*
 * Runs lint_listing over a table of cases and checks lint_locale_listing. Each case turns a store
 * and a listing's optional texts into the exact, ordered list of problem messages that
 * lint_listing must return. lint_locale_listing returns a check that is called once per store on a
 * locale's draft. Every case builds its Listing for "en-US" and shares one set of generic words,
 * built on first use. The expected vectors therefore pin both each message's wording and the order
 * in which the rules report.
 */
#include "engine/workflows/optimizer/lint_listing.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/api/action_records.h"
#include "quor-core/scoring.h"
#include "quor-core/text/generic_words.h"

namespace engine::workflows::optimizer {
namespace {

using quor_core::Listing;
using quor_core::Store;

// The texts of a listing to lint, any of them left out.
using Texts = api::ListingPatch;

// Appends piece times times, so a count of zero or less gives an empty string; repeated("ü", 60)
// measures 120 bytes but 60 characters.
std::string repeated(std::string_view piece, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += piece;
  return out;
}

// One row of the table: the name doubles as the test's name, texts may leave any member unset, and
// expected is compared as a whole vector, order included.
struct LintCase {
  std::string name;
  Store store;
  Texts texts;
  std::vector<std::string> expected;
};

// gtest calls this to show a parameter, so a failing case is reported by its name alone.
void PrintTo(const LintCase& c, std::ostream* out) {
  *out << c.name;
}

// The program's own generic words.
const quor_core::GenericWords& generic_words() {
  // A function-local static, built once on the first call from the default scoring tables and
  // reused by every case after.
  static const quor_core::GenericWords words(quor_core::default_scoring_tables().generic_words);
  return words;
}

// An empty string still counts as a present field, so it draws the not-used message, while a
// keyword field of only spaces draws none. Thirty "é" stay within the 30-character title limit on
// both stores, but the Apple keyword field's 60 "ü" measure 120 against 100. Where both "apple"
// and "apple watch" appear, each is reported.
const LintCase kLintCases[] = {
    {"TooLongThenNotUsed",
     Store::Apple,
     {.title = repeated("x", 34), .short_description = "Short"},
     {"title is 34 characters (max 30)", "short description is not used by this store"}},
    {"EmptyFieldCountsAsPresent",
     Store::Google,
     {.subtitle = ""},
     {"subtitle is not used by this store"}},
    {"NotUsedInFieldOrder",
     Store::Google,
     {.keywords = "a", .promotional_text = "b"},
     {"keyword field is not used by this store", "promotional text is not used by this store"}},
    // Two bytes each: the App Store counts its keyword field in bytes and
    // its title in characters.
    {"AppleKeywordFieldInBytes",
     Store::Apple,
     {.title = repeated("é", 30), .keywords = repeated("ü", 60)},
     {"keyword field is 120 characters (max 100)"}},
    {"GoogleCountsCharacters", Store::Google, {.title = repeated("é", 30)}, {}},
    {"SpaceAfterComma",
     Store::Apple,
     {.keywords = "photo, editor"},
     {"remove spaces after commas in the keyword field"}},
    {"DoubleComma",
     Store::Apple,
     {.keywords = "photo,,editor"},
     {"the keyword field has an empty entry"}},
    {"TrailingComma",
     Store::Apple,
     {.keywords = "photo,editor,"},
     {"the keyword field has an empty entry"}},
    {"BlankEntryAfterSpace",
     Store::Apple,
     {.keywords = "a, ,b"},
     {"remove spaces after commas in the keyword field", "the keyword field has an empty entry"}},
    {"BlankFirstEntry",
     Store::Apple,
     {.keywords = " ,x"},
     {"the keyword field has an empty entry"}},
    {"BlankKeywordField", Store::Apple, {.keywords = "   "}, {}},
    {"GoogleHasNoKeywordRules",
     Store::Google,
     {.title = "Photo Photo", .short_description = "photo, photo"},
     {}},
    {"RepeatsAcrossFieldsOnceEach",
     Store::Apple,
     {.title = "Photo Editor",
      .subtitle = "Edit photos fast",
      .keywords = "photo,editor,filters,photo"},
     {"\"photo\" in the subtitle repeats the title",
      "\"editor\" in the keyword field repeats the title"}},
    {"RepeatWithinKeywordField",
     Store::Apple,
     {.keywords = "camera,selfie,camera"},
     {"\"camera\" in the keyword field repeats the keyword field"}},
    {"RepeatWithinTitleIsFine", Store::Apple, {.title = "Photo Photo"}, {}},
    // The tables' generic words may repeat.
    {"GenericWordsRepeatFreely",
     Store::Apple,
     {.title = "The Photo App", .subtitle = "The app for photos", .keywords = "app,the"},
     {"\"photo\" in the subtitle repeats the title"}},
    {"OverlappingNames",
     Store::Apple,
     {.subtitle = "Works with Apple Watch", .keywords = "android"},
     {"\"apple\" is not allowed in the subtitle",
      "\"apple watch\" is not allowed in the subtitle"}},
    {"GoogleNameInShortDescription",
     Store::Google,
     {.short_description = "Also on iOS"},
     {"\"ios\" is not allowed in the short description"}},
    {"PromotionalClaimsThenSign",
     Store::Google,
     {.title = "Best Free Photo Editor #1"},
     {"promotional claim \"best\" in the title", "promotional claim \"free\" in the title",
      "promotional claim \"#1\" in the title"}},
    {"ClaimAcrossPunctuation",
     Store::Google,
     {.title = "No.1 Photo App"},
     {"promotional claim \"no 1\" in the title"}},
    {"ClaimsAreWholeWords", Store::Google, {.title = "Topiary Planner"}, {}},
    {"AppleHasNoClaimRule", Store::Apple, {.title = "Best Free Photo Editor #1"}, {}},
    {"NothingPresentApple", Store::Apple, {}, {}},
    {"NothingPresentGoogle", Store::Google, {}, {}},
    {"PassingAppleListing",
     Store::Apple,
     {.title = "Acme Notes",
      .subtitle = "Journal and diary",
      .keywords = "planner,todo,memo",
      .description = "Write it all down.",
      .promotional_text = "New themes."},
     {}},
};

class ListingLintCases : public ::testing::TestWithParam<LintCase> {};

// Builds the Listing by position (locale, title, subtitle, keywords, short description,
// description, promotional text), so this order must follow Listing's members.
TEST_P(ListingLintCases, ProblemsInOrder) {
  const LintCase& c = GetParam();
  const Texts& t = c.texts;
  const Listing listing{
      "en-US",       t.title,           t.subtitle, t.keywords, t.short_description,
      t.description, t.promotional_text};
  EXPECT_EQ(lint_listing(c.store, listing, generic_words()), c.expected);
}

// Names each instance after its case; the names must stay unique and made of letters, digits and
// underscores for gtest to accept them.
INSTANTIATE_TEST_SUITE_P(Lint, ListingLintCases, ::testing::ValuesIn(kLintCases),
                         [](const auto& info) { return info.param.name; });

// The returned check is bound to de-DE and the generic words, and is called below with the same
// draft for each store.
TEST(LocaleListingLint, LintsTheDraftAsAListingOfItsLocaleForTheStore) {
  const ai::tasks::DraftCheck check = lint_locale_listing("de-DE", generic_words());
  const ai::tasks::ListingDraft draft{" Fotos für iPhone ", "Bilder", "", repeated("x", 90)};
  // The App Store listing has no short description; Google Play's has no
  // subtitle, and its own names list lacks nothing here but "iphone".
  EXPECT_EQ(check(Store::Apple, draft),
            (std::vector<std::string>{"\"iphone\" is not allowed in the title"}));
  // For Google Play the length problem comes before the name problem, the same order as in
  // lint_listing's results.
  EXPECT_EQ(check(Store::Google, draft),
            (std::vector<std::string>{"short description is 90 characters (max 80)",
                                      "\"iphone\" is not allowed in the title"}));
}

}  // namespace
}  // namespace engine::workflows::optimizer
