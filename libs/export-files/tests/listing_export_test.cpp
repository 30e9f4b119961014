/*
 * Checks the listing export three ways: the lines picked from listings, the CSV text, and the xlsx
 * sheet read back by openpyxl. The fixture has an empty but present subtitle and a description
 * holding a quote, a newline and a formula. It also has a German listing whose promotional text
 * starts with "+".
 */
#include "export-files/listing_export.h"

#include <gtest/gtest.h>

#include <vector>

#include "libs/export-files/tests/read_back.h"
#include "tests/fakes/temp_dir.h"

namespace export_files {
namespace {

using nlohmann::json;

// The chosen option's listing in the main locale, then a ready locale.
std::vector<quor_core::Listing> listings() {
  // The subtitle is set to an empty text, unlike the German listing's, so it appears as a line
  // while the German subtitle is skipped.
  quor_core::Listing main;
  main.locale = "en-US";
  main.title = "Focus Timer";
  main.subtitle = "";
  main.keywords = "focus,timer";
  main.description = "Line one\nline \"two\", with =SUM(A1)";
  quor_core::Listing german;
  german.locale = "de-DE";
  german.title = "Fokus-Timer";
  german.promotional_text = "+40% schneller";
  return {main, german};
}

TEST(ListingExport, LinesFollowTheFieldOrderAndSkipAbsentTexts) {
  const auto source = listings();
  std::vector<std::string> seen;
  for (const ListingLine& line : listing_lines(source)) {
    seen.push_back(std::string(line.locale) + " " + std::string(line.field));
  }
  EXPECT_EQ(seen, (std::vector<std::string>{"en-US title", "en-US subtitle", "en-US keywords",
                                            "en-US description", "de-DE title",
                                            "de-DE promotional_text"}));
}

TEST(ListingExport, CsvQuotesEveryValueAndGuardsFormulas) {
  const auto source = listings();
  // Every value is quoted, even the empty subtitle, and quotes inside are doubled. Only a value
  // that starts like a formula gets the apostrophe, so "=SUM(A1)" in mid-text stays as it is.
  EXPECT_EQ(listing_csv(listing_lines(source)),
            "locale,field,value\n"
            "en-US,title,\"Focus Timer\"\n"
            "en-US,subtitle,\"\"\n"
            "en-US,keywords,\"focus,timer\"\n"
            "en-US,description,\"Line one\nline \"\"two\"\", with =SUM(A1)\"\n"
            "de-DE,title,\"Fokus-Timer\"\n"
            "de-DE,promotional_text,\"'+40% schneller\"\n");
  // With no lines, the output is still the header row.
  EXPECT_EQ(listing_csv({}), "locale,field,value\n");

  // A value a spreadsheet would run gets the apostrophe inside its quotes,
  // as every other export's cells do; a negative number stays a number.
  const std::pair<std::string_view, std::string_view> values[] = {
      {"=HYPERLINK(\"http://x\",\"Open\")", "\"'=HYPERLINK(\"\"http://x\"\",\"\"Open\"\")\""},
      {"+cmd|' /C calc'!A0", "\"'+cmd|' /C calc'!A0\""},
      {"@SUM(1+1)", "\"'@SUM(1+1)\""},
      {"-2+3", "\"'-2+3\""},
      {"-12.5", "\"-12.5\""},
      {"\tTab", "\"'\tTab\""},
  };
  for (const auto& [value, cell] : values) {
    // Each value sits alone in one line, so the expected text is the header plus that single row.
    const ListingLine line{"en-US", "title", value};
    EXPECT_EQ(listing_csv({&line, 1}),
              "locale,field,value\nen-US,title," + std::string(cell) + "\n")
        << value;
  }
}

TEST(ListingExport, TheSheetHoldsOneRowPerLine) {
  fakes::TempDir dir;
  const auto source = listings();
  {
    auto book = Workbook::create(dir.path() / "listing.xlsx", dir.path());
    ASSERT_TRUE(book);
    ASSERT_TRUE(write_listing_sheet(*book, listing_lines(source)));
    ASSERT_TRUE(book->close());
  }
  const json sheets = testing::read_workbook(dir.path() / "listing.xlsx");
  ASSERT_EQ(sheets.size(), 1u);
  EXPECT_EQ(sheets[0]["name"], "Listing");
  // A1:C7 covers the header and the six lines.
  EXPECT_EQ(sheets[0]["filter"], "A1:C7");
  EXPECT_NEAR(sheets[0]["widths"]["C"].get<double>(), 80, 1);
  // The sheet holds the raw values with no apostrophe, since its cells are typed as text. The
  // empty subtitle leaves its cell blank, which reads back as null.
  EXPECT_EQ(testing::cell_values(sheets[0]),
            json({{"Locale", "Field", "Value"},
                  {"en-US", "title", "Focus Timer"},
                  {"en-US", "subtitle", nullptr},
                  {"en-US", "keywords", "focus,timer"},
                  {"en-US", "description", "Line one\nline \"two\", with =SUM(A1)"},
                  {"de-DE", "title", "Fokus-Timer"},
                  {"de-DE", "promotional_text", "+40% schneller"}}));
}

}  // namespace
}  // namespace export_files
