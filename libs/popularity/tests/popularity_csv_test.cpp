/*
 * Checks parse_popularity_csv, which reads an imported file into Google-store scores stamped with
 * the clock's time, along with a list of row problems. Each parameterised case compares those
 * results with expected lines. Problems in single rows are reported and skipped, while the cases
 * in FilesThatCannotBeReadFailWhole reject the entire file with InvalidInput.
 */
#include "popularity/import/popularity_csv.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <vector>

namespace popularity {
namespace {

// One line per score: "country phrase score raw".
struct CsvCase {
  const char* name;
  std::string text;
  std::optional<std::string> default_country;
  std::vector<std::string> scores;
  std::vector<std::string> problems;  // "row: message"
};

// Lets the test framework print a case by its name alone.
void PrintTo(const CsvCase& c, std::ostream* out) {
  *out << c.name;
}

// %.17g prints raw in full, so 45.5 and 12000 can be compared exactly as text.
std::string describe_score(const PopularityScore& s) {
  char raw[32];
  std::snprintf(raw, sizeof raw, "%.17g", s.raw);
  return s.market.country + ' ' + s.phrase + ' ' + std::to_string(s.score) + ' ' + raw;
}

class PopularityCsvFiles : public testing::TestWithParam<CsvCase> {};

TEST_P(PopularityCsvFiles, ReadScoresAndProblems) {
  const CsvCase& c = GetParam();
  // A fixed manual time, so every score's fetched_at can be compared with clock.now().
  const quor_core::ManualClock clock(1'700'000'000'000);
  const auto parsed =
      parse_popularity_csv(clock, c.text, quor_core::Store::Google, c.default_country);
  ASSERT_TRUE(parsed) << parsed.error().message();
  std::vector<std::string> scores;
  for (const PopularityScore& s : parsed->scores) {
    EXPECT_EQ(s.market.store, quor_core::Store::Google);
    EXPECT_EQ(s.source, quor_core::PopularitySource::Imported);
    EXPECT_EQ(s.fetched_at, clock.now());
    scores.push_back(describe_score(s));
  }
  std::vector<std::string> problems;
  for (const ImportRowProblem& p : parsed->problems) {
    problems.push_back(std::to_string(p.row) + ": " + p.message);
  }
  EXPECT_EQ(scores, c.scores);
  EXPECT_EQ(problems, c.problems);
}

INSTANTIATE_TEST_SUITE_P(
    Files, PopularityCsvFiles,
    testing::Values(
        CsvCase{"SemicolonsAndDotGrouping",
                "Keyword;Search Volume;Country\npizza;12.000;DE\n",
                std::nullopt,
                {"de pizza 58 12000"},
                {}},
        CsvCase{"TabsOutnumberCommasInAName",
                "keyword\tpopularity\tcountry\tnote, as in tool, v2\nmaps\t40\tus\t-\n",
                std::nullopt,
                {"us maps 40 40"},
                {}},
        CsvCase{"HeaderNamesNormalised",
                "\xEF\xBB\xBFKeyword,  SEARCH   VOLUME ,Country_Code\nrain,10,us\n",
                std::nullopt,
                {"us rain 15 10"},
                {}},
        CsvCase{"ScoreWinsOverVolume",
                "keyword,volume,score\nchess,900000,45.5\n",
                "us",
                {"us chess 46 45.5"},
                {}},
        CsvCase{"OneValueAbove100PutsTheFileOnTheVolumeScale",
                "keyword,popularity\na,150\nb,0\nc,10000000\n",
                "us",
                {"us a 31 150", "us b 0 0", "us c 100 10000000"},
                {}},
        CsvCase{
            "NumberForms",
            "keyword,volume\na,1.5k\nb,2M\nc,1 234\nd,\"1,5\"\ne,1.234.567\nf,12%\ng,\nh,-3\n",
            "us",
            {"us a 45 1500", "us b 90 2000000", "us c 44 1234", "us d 17 15", "us e 87 1234567"},
            {"7: no numeric value in '12%'", "8: no numeric value in ''",
             "9: no numeric value in '-3'"}},
        CsvCase{"Countries",
                "keyword,country,score\na,GB,1\nb,UK,2\nc,USA,3\nd,,4\ne,u1,5\n",
                "fr",
                {"gb a 1 1", "uk b 2 2", "fr d 4 4"},
                {"4: unrecognised country 'USA'", "6: unrecognised country 'u1'"}},
        CsvCase{"LaterDuplicateWinsAtItsRow",
                "keyword,score\nPizza,1\nx,2\n\npizza ,3\n   ,4\n",
                "us",
                {"us x 2 2", "us pizza 3 3"},
                {"5: empty keyword"}},
        // A keyword becomes a label: one line of at most 200 characters; a
        // tab inside it is white space, as a space is.
        CsvCase{"KeywordsThatCannotBeLabels",
                "keyword,score\nok,1\n" + std::string(201, 'k') + ",2\n\"a\tb\",3\nx\u202Ey,4\n" +
                    std::string("n\0l,5\n", 6) + std::string(200, 'k') + ",6\n",
                "us",
                {"us ok 1 1", "us a\tb 3 3", "us " + std::string(200, 'k') + " 6 6"},
                {"3: keyword longer than 200 characters", "5: keyword with control characters",
                 "6: keyword with control characters"}},
        CsvCase{"SamePhraseInTwoCountries",
                "keyword,country,score\nmaps,us,1\nmaps,gb,2\n",
                std::nullopt,
                {"us maps 1 1", "gb maps 2 2"},
                {}},
        CsvCase{"HeaderOnly", "keyword,score\n", "us", {}, {}},
        CsvCase{"MissingCountryCellWithoutDefault",
                "keyword,country,score\na,,1\n",
                std::nullopt,
                {},
                {"2: missing country"}},
        CsvCase{"QuotedCellsAndAMalformedRow",
                "keyword,score\r\n\"say \"\"hi\"\", now\",7\r\n\"bad\"x,8\r\nok,9\r\n",
                "us",
                {"us say \"hi\", now 7 7", "us ok 9 9"},
                {"3: malformed row: unexpected character after a closing quote"}}),
    [](const testing::TestParamInfo<CsvCase>& info) { return std::string(info.param.name); });

struct CsvFailure {
  std::string text;
  std::optional<std::string> default_country;
  std::string message;
};

// These fail before any rows are read: text that is not valid UTF-8, a default that is not a
// two-letter code, an unclosed quote in the header, no keyword and value columns (empty text
// included), no country column and no default, and text one byte over kMaxImportBytes.
TEST(PopularityCsv, FilesThatCannotBeReadFailWhole) {
  const std::vector<CsvFailure> cases = {
      {"keyword,score\n\xFF,1\n", "us", "invalid input: file is not valid UTF-8 text"},
      {"keyword,score\n", "USA", "invalid input: 'USA' is not an ISO alpha-2 country code"},
      {"\"keyword,score\n", "us", "invalid input: unreadable header: quoted field not closed"},
      {"phrase,rank\n", "us",
       "invalid input: could not find a keyword column and a popularity/volume column"},
      {"", "us", "invalid input: could not find a keyword column and a popularity/volume column"},
      {"keyword,score\na,1\n", std::nullopt,
       "invalid input: file has no country column; choose a country for this import"},
      {std::string(kMaxImportBytes + 1, 'a'), "us", "invalid input: file exceeds 50 MB"},
  };
  const quor_core::ManualClock clock;
  for (const CsvFailure& c : cases) {
    const auto parsed =
        parse_popularity_csv(clock, c.text, quor_core::Store::Apple, c.default_country);
    ASSERT_FALSE(parsed) << c.message;
    EXPECT_TRUE(parsed.error().is<PopularityError::InvalidInput>());
    EXPECT_EQ(parsed.error().message(), c.message);
  }
}

}  // namespace
}  // namespace popularity
