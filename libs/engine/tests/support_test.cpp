/*
 * Tests small engine helpers: prefixed ids that differ per call, hex encoding, ASCII
 * case-insensitive comparison, and turning a failed HTTP client build into an internal ApiError.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>

#include "engine/ascii_case.h"
#include "engine/http_client_error.h"
#include "engine/prefixed_id.h"

namespace engine {
namespace {

TEST(PrefixedId, IsThePrefixADotAnd24LowerHexDigitsAndDiffersEachTime) {
  std::string first = new_prefixed_id("console");
  std::string second = new_prefixed_id("console");
  EXPECT_NE(first, second);
  for (const std::string& id : {first, second}) {
    ASSERT_EQ(id.size(), std::string("console.").size() + 24) << id;
    EXPECT_TRUE(id.starts_with("console.")) << id;
    // Offset 8 is the length of "console.", so only the 24 digits after it are checked.
    EXPECT_EQ(id.find_first_not_of("0123456789abcdef", 8), std::string::npos) << id;
  }
}

TEST(EncodeHex, WritesTheHighNibbleFirst) {
  const std::array<std::uint8_t, 3> bytes = {0, 255, 16};
  // 0 gives "00", 255 gives "ff" and 16 gives "10".
  EXPECT_EQ(encode_hex_into(bytes, kLowerHexDigits), "00ff10");
}

TEST(EqIgnoreAsciiCase, FoldsOnlyAsciiLettersInShortAndBlockSizedTexts) {
  struct Case {
    std::string a;
    std::string b;
    bool equal;
  };
  // '@' (0x40) and '`' (0x60), like '[' (0x5B) and '{' (0x7B), are 0x20 apart just as upper- and
  // lowercase letters are, so folding by that bit alone would wrongly match them. The 17- and
  // 32-byte cases reach the block-sized path.
  const std::vector<Case> cases = {
      {"EN-US", "en-us", true},
      {"", "", true},
      {"Ä", "ä", false},  // case outside ASCII counts
      {"@", "`", false},  // neighbours of the letter ranges stay apart
      {"[", "{", false},
      {"Abcdefghijklmnopq", "abcdefghijklmnopq", true},   // 17 bytes, first differs in case
      {"abcdefghijklmnopq", "abcdefghijklmnopr", false},  // only the overlapping tail differs
      {"ABCDEFGHIJKLMNOPQRSTUVWXYZ012345", "abcdefghijklmnopqrstuvwxyz012345", true},
      {"abcdefghijklmnop-bcdefghijklmnop", "abcdefghijklmnop_bcdefghijklmnop", false},
  };
  for (const auto& c : cases) {
    // The helper is only tried on equal lengths, so a length slip in the table fails here instead
    // of testing the wrong thing.
    ASSERT_EQ(c.a.size(), c.b.size()) << c.a;
    EXPECT_EQ(eq_ignore_ascii_case_simd(c.a, c.b), c.equal) << c.a << " / " << c.b;
  }
}

TEST(InternalHttpClientError, PassesAClientThroughAndNamesABuildFailure) {
  std::expected<int, netkit::HttpError> built = 7;
  // A built client passes through unchanged; a build error becomes ErrorCode::Internal, with "http
  // client: " placed before the error's own text.
  EXPECT_EQ(internal_http_client_error(built), 7);
  std::expected<int, netkit::HttpError> failed =
      std::unexpected(netkit::HttpError::config("bad proxy"));
  EXPECT_EQ(
      internal_http_client_error(failed).error(),
      ApiError(ErrorCode::Internal, "http client: http client configuration error: bad proxy"));
}

}  // namespace
}  // namespace engine
