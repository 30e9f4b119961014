/*
 * Writes a two-sheet workbook through Workbook and Sheet, then reads it back with openpyxl and as
 * raw package text. Tests check the header, freeze, filter, widths, cell types and blank cells,
 * and one test checks the row limit. Each test builds its own file in a fresh temporary folder.
 */
#include "export-files/workbook.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "libs/export-files/tests/read_back.h"
#include "quor-core/try.h"
#include "tests/fakes/temp_dir.h"

namespace export_files {
namespace {

using nlohmann::json;

constexpr SheetColumn kColumns[] = {{"Keyword", 24}, {"Rank", 11}, {"Note", 40}};

class WorkbookTest : public ::testing::Test {
 protected:
  // A workbook with the sheets "Filled" (two rows) and "Empty" (none),
  // saved and read back.
  json write_and_read() {
    // The temporary folder also serves as the scratch folder for the writer's row files.
    auto book = Workbook::create(file(), dir_.path());
    EXPECT_TRUE(book);
    const auto written = fill(*book);
    EXPECT_TRUE(written) << written.error().message;
    return testing::read_workbook(file());
  }

  std::expected<void, XlsxError> fill(Workbook& book) {
    // TRY returns the first error out of fill, which the caller prints; the later steps are
    // skipped.
    Sheet filled = TRY(book.add_sheet("Filled", kColumns));
    TRY(filled.next_row());
    TRY(filled.text(0, "focus timer"));
    TRY(filled.number(1, 12));
    // Text that looks like a formula is written as a string cell, which the type check below
    // confirms.
    TRY(filled.text(2, "=1+1 stays text"));
    TRY(filled.next_row());
    TRY(filled.text(0, "sleep"));
    // An absent number and an empty text both leave their cells blank, and they read back as null.
    TRY(filled.number(1, std::nullopt));
    TRY(filled.text(2, ""));
    TRY(filled.finish());
    EXPECT_EQ(filled.last_row(), 2u);
    Sheet empty = TRY(book.add_sheet("Empty", kColumns));
    // Without a next_row call the sheet is still on its header row, so only the value being
    // non-finite keeps the "Rank" header from being overwritten.
    TRY(empty.number(1, std::numeric_limits<double>::quiet_NaN()));
    TRY(empty.finish());
    return book.close();
  }

  std::filesystem::path file() const { return dir_.path() / "book.xlsx"; }

  fakes::TempDir dir_;
};

TEST_F(WorkbookTest, SheetsHaveABoldFrozenHeaderWidthsAndTypedCells) {
  const json sheets = write_and_read();
  ASSERT_EQ(sheets.size(), 2u);
  const json& filled = sheets[0];
  EXPECT_EQ(filled["name"], "Filled");
  EXPECT_EQ(filled["freeze"], "A2");
  // The filter spans the header and both data rows over three columns.
  EXPECT_EQ(filled["filter"], "A1:C3");
  EXPECT_EQ(filled["bold"], json({true, true, true}));
  EXPECT_EQ(testing::cell_values(filled), json({{"Keyword", "Rank", "Note"},
                                                {"focus timer", 12, "=1+1 stays text"},
                                                {"sleep", nullptr, nullptr}}));
  EXPECT_EQ(filled["rows"][1][0]["t"], "s");
  EXPECT_EQ(filled["rows"][1][1]["t"], "n");
  EXPECT_EQ(filled["rows"][1][2]["t"], "s") << "a text is never a formula";
  for (const auto& [letter, width] : {std::pair{"A", 24.0}, {"B", 11.0}, {"C", 40.0}}) {
    // The writer pads a width as spreadsheet programs do.
    EXPECT_NEAR(filled["widths"][letter].get<double>(), width, 1.0) << letter;
  }
}

TEST_F(WorkbookTest, ASheetWithoutRowsKeepsItsHeaderAndHasNoFilter) {
  const json sheets = write_and_read();
  ASSERT_EQ(sheets.size(), 2u);
  const json& empty = sheets[1];
  EXPECT_EQ(empty["name"], "Empty");
  EXPECT_EQ(empty["freeze"], "A2");
  // finish skips the autofilter when there are no data rows.
  EXPECT_EQ(empty["filter"], nullptr);
  EXPECT_EQ(empty["bold"], json({true, true, true}));
  EXPECT_EQ(testing::cell_values(empty), json({{"Keyword", "Rank", "Note"}}))
      << "a number that is not finite leaves its cell blank";
}

TEST_F(WorkbookTest, WritesOnlyWhatTheFormatDefines) {
  write_and_read();
  // No markup-compatibility namespaces, which carry program-specific
  // extensions: every part sticks to the standard's own.
  const std::string parts = testing::package_text(file());
  ASSERT_NE(parts.find("<worksheet"), std::string::npos);
  EXPECT_EQ(parts.find("mc:Ignorable"), std::string::npos);
  EXPECT_EQ(parts.find("x14ac:"), std::string::npos);
}

TEST_F(WorkbookTest, ASheetEndsAtTheFormatsRowLimit) {
  auto book = Workbook::create(file(), dir_.path());
  ASSERT_TRUE(book);
  auto sheet = book->add_sheet("History", kColumns);
  ASSERT_TRUE(sheet);
  // Starting after the header, 1,048,575 calls fill the sheet down to its last row; the next call
  // must fail.
  for (std::uint32_t row = 1; row < 1'048'576; ++row) ASSERT_TRUE(sheet->next_row()) << row;
  const auto past = sheet->next_row();
  ASSERT_FALSE(past);
  EXPECT_EQ(past.error().message,
            "the sheet \"History\" would need more than 1048576 rows; export as CSV or JSON "
            "instead");
}

}  // namespace
}  // namespace export_files
