/*
 * Checks the folding pipeline. normalize_for_fold lowers case, drops marks after Latin and Greek
 * bases, maps compatibility forms, removes apostrophes and turns runs of other punctuation and
 * spaces into one space. decompose_text keeps one CharFold per source character with its byte
 * range. fold_token singularises simple English plurals, and fold_text splits text into folded
 * tokens plus their spaceless join. concat_folded joins two folded results.
 */
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "quor-core/text/char_fold.h"
#include "quor-core/text/fold.h"

namespace quor_core {

// Lets failing checks print a CharFold as its piece and byte range. It sits in quor_core so that
// gtest finds it by argument-dependent lookup.
void PrintTo(const CharFold& fold, std::ostream* out) {
  *out << '"' << fold.piece << "\" " << fold.start << ".." << fold.end;
}

namespace {

struct Case {
  std::string input;
  std::string expected;
};

TEST(NormalizeForFold, FoldsCaseAccentsCompatibilityFormsAndSeparators) {
  // Apostrophes, including typographic ones and the modifier letter, vanish without leaving a
  // space. Emoji and punctuation alone fold to nothing.
  const std::vector<Case> cases = {
      {"Café-Crème", "cafe creme"},
      {"L'Amour", "lamour"},
      {"rock\u2019n\u2019roll", "rocknroll"},
      {"don\u02BCt", "dont"},
      {"Ｐｈｏｔｏ", "photo"},  // full-width letters
      {"\uFB01t", "fit"},       // ligature fi
      {"x²", "x2"},
      {"İstanbul", "istanbul"},  // İ lowers to i + combining dot, which drops
      {"Ἀθήνα", "αθηνα"},
      {"Αθηνα", "αθηνα"},
      {"ΣΟΦΙΑΣ", "σοφιασ"},  // no final-sigma context
      {"ά ệ ñ", "α e n"},
      {"Йога", "йога"},
      {"Ёлка", "ёлка"},            // marks stay after Cyrillic letters
      {"И\u0306", "и\u0306"},      // a separate mark is its own piece
      {"がっこう", "がっこう"},    // voiced kana keep their marks
      {"사진 편집", "사진 편집"},  // Hangul stays composed
      {"e\u0301", "e"},
      {"\u0301e", "\u0301e"},  // no base before the mark
      {"straße", "straße"},
      {"a_b", "a b"},
      {"  a\t\tb\r\n!!?c  ", "a b c"},
      {"!!!", ""},
      {"🙂🎉 ✨", ""},
      {"", ""},
      {"a\xFF"
       "b",
       "a b"},  // ill-formed UTF-8 reads as U+FFFD
  };
  for (const Case& c : cases) EXPECT_EQ(normalize_for_fold(c.input), c.expected) << c.input;
}

TEST(DecomposeText, OneRecordPerSourceCharacterWithByteRanges) {
  // Each record holds the folded piece and the start and end bytes in the input: É covers bytes 0
  // to 2, and the three-byte ligature covers 3 to 6.
  const std::vector<CharFold> expected = {
      {"e", 0, 2},        // É
      {"", 2, 3},         // apostrophe
      {"fi", 3, 6},       // ligature
      {"", 6, 8},         // combining acute after a Latin base
      {" ", 8, 9},        // punctuation
      {"\u0301", 9, 11},  // no base after punctuation: the mark stays
      {"한", 11, 14},     // Hangul recomposed
  };
  EXPECT_EQ(decompose_text("É'\uFB01\u0301!\u0301한"), expected);
  EXPECT_TRUE(decompose_text("").empty());
}

TEST(FoldToken, SingularOfSimpleEnglishPlurals) {
  // A final "ies" becomes y, except in ties and dies. Words ending in ss, us, is or ics stay, as
  // do the listed exceptions and words with digits or non-ASCII letters.
  const std::vector<Case> cases = {
      {"games", "game"},      {"apps", "app"},      {"stories", "story"},
      {"movies", "movy"},     {"ties", "tie"},      {"dies", "die"},
      {"wishes", "wish"},     {"watches", "watch"}, {"classes", "class"},
      {"boxes", "box"},       {"quizzes", "quizz"}, {"jeans", "jean"},
      {"glass", "glass"},     {"virus", "virus"},   {"analysis", "analysis"},
      {"news", "news"},       {"series", "series"}, {"physics", "physics"},
      {"species", "species"}, {"always", "always"}, {"bus", "bus"},
      {"gas", "gas"},         {"straße", "straße"}, {"fotos2", "fotos2"},
      {"éclairs", "éclairs"},
  };
  for (const Case& c : cases) {
    // Folding the result again must leave it unchanged.
    EXPECT_EQ(fold_token(c.input), c.expected) << c.input;
    EXPECT_EQ(fold_token(c.expected), c.expected) << c.expected;
  }
}

TEST(FoldText, TokensAndJoinedForm) {
  const FoldedText folded = fold_text("Photo Editor & Collage Makers");
  // "Makers" loses its plural and the ampersand gives no token. The joined form drops the spaces.
  EXPECT_EQ(folded.tokens, (std::vector<std::string>{"photo", "editor", "collage", "maker"}));
  EXPECT_EQ(folded.joined, "photoeditorcollagemaker");
  EXPECT_EQ(fold_text(""), FoldedText{});
  EXPECT_EQ(fold_text("!!!"), FoldedText{});
}

TEST(ConcatFolded, EqualsFoldingTheTextsJoinedBySpace) {
  const std::vector<std::pair<std::string, std::string>> pairs = {{"Photo Editor", "Best Apps"},
                                                                  {"", "Games"},
                                                                  {"Café", ""},
                                                                  {"Cafe", "\u0301tes"},
                                                                  {"写真", "加工"}};
  for (const auto& [first, second] : pairs) {
    // This must hold even when the second text starts with a combining mark, which after the
    // joining space has no base to attach to.
    EXPECT_EQ(concat_folded(fold_text(first), fold_text(second)), fold_text(first + " " + second))
        << first << " | " << second;
  }
}

}  // namespace
}  // namespace quor_core
