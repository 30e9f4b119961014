/*
 * Tests how version strings are read, compared and raised, and how the editable store version and
 * app info are picked from a list.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console-apple/versions.h"

namespace console_apple {
namespace {

using Parts = std::vector<std::uint64_t>;

// Fills id, version string, state and created date, and leaves the third member empty.
AppStoreVersion version(std::string id, std::string text, std::optional<std::string> state,
                        std::optional<std::string> created = std::nullopt) {
  return {std::move(id), std::move(text), std::nullopt, std::move(state), std::move(created)};
}

// Pieces are plain decimal numbers. Surrounding white space is trimmed, and a leading '+' and
// leading zeros are accepted. A number one past the 64-bit maximum fails, as do an empty piece, a
// sign of '-', a suffix and a space inside the string.
TEST(AscVersions, ReadAsDotSeparatedPlainNumbers) {
  const struct {
    std::string text;
    std::optional<Parts> parts;
  } kCases[] = {
      {"1.2.3", Parts{1, 2, 3}},
      {" 1.2\t", Parts{1, 2}},
      {"+1.2", Parts{1, 2}},
      {"007", Parts{7}},
      {"18446744073709551615", Parts{18446744073709551615u}},
      {"18446744073709551616", std::nullopt},
      {"1..2", std::nullopt},
      {"1.2.", std::nullopt},
      {"1.2-beta", std::nullopt},
      {"-1.2", std::nullopt},
      {"", std::nullopt},
      {"1. 2", std::nullopt},
  };
  for (const auto& c : kCases) EXPECT_EQ(parse_version_parts(c.text), c.parts) << c.text;
}

// "abc" cannot be read and compares as 0, so it equals "0" and is less than "0.1".
TEST(AscVersions, CompareNumberByNumberWithMissingPiecesAsZero) {
  const struct {
    std::string a, b;
    std::strong_ordering order;
  } kCases[] = {
      {"1.0", "1", std::strong_ordering::equal},   {"1.0.0", "1", std::strong_ordering::equal},
      {"1.9", "1.10", std::strong_ordering::less}, {"2", "1.99", std::strong_ordering::greater},
      {"abc", "0", std::strong_ordering::equal},   {"abc", "0.1", std::strong_ordering::less},
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(compare_version_strings(c.a, c.b), c.order) << c.a << " " << c.b;
  }
}

// "1.10" beats "1.9" numerically. "x" is passed over, so "3" wins and becomes "4", keeping its
// single piece. A last number already at the 64-bit maximum cannot grow, so the result is "1.0".
TEST(AscVersions, SuggestTheHighestWithItsLastNumberRaised) {
  const struct {
    std::vector<std::string> texts;
    std::string next;
  } kCases[] = {
      {{"1.9", "1.10"}, "1.11"},
      {{"2.3.10", "2.3.9"}, "2.3.11"},
      {{" 01.2 "}, "1.3"},
      {{"abc"}, "1.0"},
      {{}, "1.0"},
      {{"3", "x", "2.9"}, "4"},
      {{"1.18446744073709551615"}, "1.0"},
  };
  for (const auto& c : kCases) {
    std::vector<AppStoreVersion> versions;
    for (const auto& text : c.texts) versions.push_back(version("v", text, std::nullopt));
    EXPECT_EQ(suggest_next_version_string(versions), c.next) << ::testing::PrintToString(c.texts);
  }
}

// State names must match in their exact case, so "rejected" does not qualify. When the strings are
// equal, dates compare as text. "2.0" and "2.0.0" are equal, and with equal dates the later entry
// in the list wins.
TEST(AscVersions, FindTheEditableVersionAndAppInfo) {
  const struct {
    std::vector<AppStoreVersion> versions;
    std::string found;  // its id; empty for none
  } kCases[] = {
      {{version("a", "3.0", "READY_FOR_SALE"), version("b", "1.0", "PREPARE_FOR_SUBMISSION")}, "b"},
      {{version("a", "1.0", "rejected")}, ""},
      {{version("a", "1.2", "REJECTED"), version("b", "1.10", "DEVELOPER_REJECTED")}, "b"},
      {{version("a", "1.10", "REJECTED"), version("b", "1.2", "DEVELOPER_REJECTED")}, "a"},
      // Equal strings: the later created date; none loses to one.
      {{version("a", "2.0", "INVALID_BINARY", "2024-03-01T00:00:00Z"),
        version("b", "2.0", "METADATA_REJECTED", "2024-02-01T00:00:00Z")},
       "a"},
      {{version("a", "2.0", "INVALID_BINARY"),
        version("b", "2.0", "METADATA_REJECTED", "2024-02-01T00:00:00Z")},
       "b"},
      {{version("a", "2.0", "INVALID_BINARY", "2024-02-01T00:00:00Z"),
        version("b", "2.0", "METADATA_REJECTED")},
       "a"},
      {{version("a", "2.0", "REJECTED", "2024-02-01T00:00:00Z"),
        version("b", "2.0.0", "REJECTED", "2024-02-01T00:00:00Z")},
       "b"},
  };
  for (std::size_t i = 0; i < std::size(kCases); ++i) {
    const AppStoreVersion* found = find_editable_store_version(kCases[i].versions);
    EXPECT_EQ(found ? found->id : "", kCases[i].found) << "case " << i;
  }

  const std::vector<AppInfo> infos = {{"live", "READY_FOR_DISTRIBUTION"},
                                      {"none", std::nullopt},
                                      {"next", "PREPARE_FOR_SUBMISSION"},
                                      {"later", "REJECTED"}};
  // "next" is the first app info in an editable state. The first two entries alone have none,
  // which gives nullptr.
  EXPECT_EQ(find_editable_app_info(infos)->id, "next");
  EXPECT_EQ(find_editable_app_info(std::span(infos).first(2)), nullptr);
}

}  // namespace
}  // namespace console_apple
