/*
 * Tests extract_data_blocks, which scans page text for AF_initDataCallback calls and decodes the
 * data of each keyed call, and choose_data_block, which picks one decoded block for a parser.
 * Helpers wrap a payload in a script tag, render each block as "key=" followed by compact JSON, or
 * return the error message of a failed extraction. The cases fix the key length limit, the window
 * in which data must start, how scalars must end, the error wording, and behavior on deeply nested
 * or crowded input.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "quor-core/json/parsed.h"
#include "store-google/page_data.h"

namespace store_google {
namespace {

// Rendering through to_parsed and dump gives compact text that the expectations can compare as
// strings.
std::string text_of(quor_core::json::ValueRef value) {
  return quor_core::json::to_parsed(value).dump();
}

std::string call(std::string_view inside) {
  return "<script>AF_initDataCallback(" + std::string(inside) + ");</script>";
}

// "key=data" per block, the data written back compactly.
std::vector<std::string> read(std::string_view page) {
  // The label only appears in error messages.
  auto blocks = extract_data_blocks(page, "search");
  EXPECT_TRUE(blocks) << blocks.error().message();
  std::vector<std::string> out;
  if (!blocks) return out;
  for (const PageDataBlock& block : *blocks) {
    out.push_back(block.key + "=" + text_of(block.data.root()));
  }
  return out;
}

std::string failure(std::string_view page, std::string_view label = "details") {
  auto blocks = extract_data_blocks(page, label);
  // Returns a fixed text on success, so an unexpected success shows up in the failed comparison.
  return blocks ? "no failure" : blocks.error().message();
}

using Blocks = std::vector<std::string>;

TEST(ExtractDataBlocksTest, ReadsKeyedCallsAndSkipsOthers) {
  // A 31-byte key is read and a 32-byte one skipped, which places the key length limit between
  // them.
  const std::string key31(31, 'k');
  const std::string key32(32, 'k');
  EXPECT_EQ(read(call("{key: 'ds:5', data:[1,2]}")), (Blocks{"ds:5=[1,2]"}));
  // Leading whitespace, tabs, newlines and extra fields are accepted. "ds:2" (no space after
  // "key:"), the 32-byte key, the bare string and the call without a key all yield no block.
  EXPECT_EQ(read(call(" \n {\t key: 'ds:1', hash: '3', data:\n {\"a\": null}, sideChannel: {}}") +
                 call("{key:'ds:2', data:[1]}") + call("{key: '" + key32 + "', data:[2]}") +
                 call("{key: '" + key31 + "', data:[3]}") + call("'ds:4'") + call("{data:[4]}")),
            (Blocks{"ds:1={\"a\":null}", key31 + "=[3]"}));
}

TEST(ExtractDataBlocksTest, DataMustStartWithin256BytesOfTheCall) {
  const auto padded = [](std::size_t offset) {
    // "data:" comes 24 bytes after the hash's first byte.
    const std::string hash(offset - 24, 'h');
    return call("{key: 'ds:6', hash: '" + hash + "', data:7}");
  };
  EXPECT_EQ(read(padded(255) + padded(256) + padded(100)), (Blocks{"ds:6=7", "ds:6=7"}));
}

TEST(ExtractDataBlocksTest, ScalarsMustEndCleanly) {
  // A scalar ends at a comma or a closing brace, while letters right after a number fail as
  // trailing characters.
  EXPECT_EQ(read(call("{key: 'ds:7', data: 12, x: 1}") + call("{key: 'ds:8', data:true}")),
            (Blocks{"ds:7=12", "ds:8=true"}));
  EXPECT_EQ(failure(call("{key: 'ds:7', data: 12abc}")),
            "could not decode data block ds:7: trailing characters at line 1 column 3");
}

TEST(ExtractDataBlocksTest, FailsOnPagesWithoutBlocksOrWithABadPayload) {
  EXPECT_EQ(failure("<html>consent</html>", "search"),
            "no AF_initDataCallback data blocks found in search page (consent/captcha page or "
            "markup change)");
  EXPECT_EQ(failure(call("{data:[1]}"), "details"),
            "no AF_initDataCallback data blocks found in details page (consent/captcha page or "
            "markup change)");
  // The page ends after only whitespace following "data:", which is reported as an empty payload
  // naming the key.
  EXPECT_EQ(failure("AF_initDataCallback({key: 'ds:5', data:   \n "),
            "could not decode data block ds:5: empty payload");
  // One malformed block fails the whole extraction, even with valid blocks before and after it.
  EXPECT_EQ(failure(call("{key: 'ds:1', data:[1]}") + call("{key: 'ds:2', data:[1,}") +
                    call("{key: 'ds:3', data:[1]}")),
            "could not decode data block ds:2: expected value at line 1 column 4");
}

TEST(ExtractDataBlocksTest, SurvivesHostilePages) {
  // Deep nesting fails as a decode error instead of exhausting the stack.
  EXPECT_EQ(failure(call("{key: 'ds:1', data:" + std::string(100'000, '[') + "}")),
            "could not decode data block ds:1: recursion limit exceeded at line 1 column 128");
  // Many calls packed together, none with data near enough, and an
  // unfinished one at the very end.
  std::string page;
  // Each call's key is 40 x's with no closing quote before the next call, so none yields a block.
  for (int i = 0; i < 20'000; ++i) page += "AF_initDataCallback({key: '" + std::string(40, 'x');
  page += "AF_initDataCallback(";
  EXPECT_EQ(failure(page, "search"),
            "no AF_initDataCallback data blocks found in search page (consent/captcha page or "
            "markup change)");
}

TEST(ChooseDataBlockTest, PrefersTheKeyThenAnyBlockWithTheStructure) {
  const auto is_array = [](quor_core::json::ValueRef v) {
    return v.kind() == quor_core::json::Kind::kArray;
  };
  auto blocks =
      extract_data_blocks(call("{key: 'ds:1', data:[1]}") + call("{key: 'ds:4', data:{}}") +
                              call("{key: 'ds:3', data:[3]}"),
                          "search")
          .value();
  // ds:3 is an array, so the requested key wins.
  auto chosen = choose_data_block(blocks, "ds:3", is_array, "search");
  ASSERT_TRUE(chosen);
  EXPECT_EQ(text_of(*chosen), "[3]");
  // ds:4 holds an object and fails the check, so the first block that passes, ds:1, is chosen.
  chosen = choose_data_block(blocks, "ds:4", is_array, "search");
  ASSERT_TRUE(chosen);
  EXPECT_EQ(text_of(*chosen), "[1]");
  const auto is_string = [](quor_core::json::ValueRef v) {
    return v.kind() == quor_core::json::Kind::kString;
  };
  // No block passes, and the error names the label.
  EXPECT_EQ(choose_data_block(blocks, "ds:4", is_string, "search").error().message(),
            "no data block with the expected search structure");
}

}  // namespace
}  // namespace store_google
