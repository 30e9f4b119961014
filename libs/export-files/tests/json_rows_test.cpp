/*
 * Checks JsonRowsWriter byte for byte against nlohmann's own two-space indented dump, so its
 * escaping, nulls and layout match that serializer.
 */
#include "export-files/json_rows.h"

#include <gtest/gtest.h>

#include <string>

#include <nlohmann/json.hpp>

#include "libs/export-files/tests/read_back.h"

namespace export_files {
namespace {

TEST(JsonRows, WriteWhatNlohmannsIndentedDumpWrites) {
  testing::TextFile file;
  JsonRowsWriter rows(file.output());
  rows.begin_row();
  // A quote, a newline, a control character and non-ASCII text exercise both the writer's escaping
  // and its UTF-8 output.
  rows.text("keyword", "say \"hi\"\n\x01 café 🙂");
  rows.number("rank", 12);
  rows.number("previousRank", std::nullopt);
  rows.boolean("hidden", true);
  rows.optional_text("source", std::nullopt);
  rows.begin_row();
  rows.text("keyword", "b");
  rows.number("rank", -3);
  rows.number("previousRank", 0);
  rows.boolean("hidden", false);
  rows.optional_text("source", "imported");
  rows.finish();

  // ordered_json keeps keys in insertion order, matching the order in which the writer emitted
  // them; plain json would sort them.
  nlohmann::ordered_json expected = nlohmann::ordered_json::array();
  expected.push_back({{"keyword", "say \"hi\"\n\x01 café 🙂"},
                      {"rank", 12},
                      {"previousRank", nullptr},
                      {"hidden", true},
                      {"source", nullptr}});
  expected.push_back({{"keyword", "b"},
                      {"rank", -3},
                      {"previousRank", 0},
                      {"hidden", false},
                      {"source", "imported"}});
  EXPECT_EQ(file.text(), expected.dump(2));
}

TEST(JsonRows, NoRowsIsAnEmptyArray) {
  testing::TextFile file;
  JsonRowsWriter rows(file.output());
  // nlohmann dumps an empty array as "[]" even when indenting, so finishing with no rows must
  // write exactly that.
  rows.finish();
  EXPECT_EQ(file.text(), "[]");
}

}  // namespace
}  // namespace export_files
