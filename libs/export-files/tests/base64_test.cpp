/*
 * Checks append_base64 against the RFC 4648 examples, and checks that appending a byte sequence in
 * pieces gives the same text as appending it all at once.
 */
#include "export-files/base64.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace export_files {
namespace {

std::string base64_of(std::string_view text) {
  std::string out;
  append_base64(out, {reinterpret_cast<const unsigned char*>(text.data()), text.size()});
  return out;
}

TEST(Base64, EncodesTheStandardAlphabetWithPadding) {
  // RFC 4648, section 10, and bytes that need "+" and "/".
  const std::pair<std::string, std::string> cases[] = {
      {"", ""},
      {"f", "Zg=="},
      {"fo", "Zm8="},
      {"foo", "Zm9v"},
      {"foob", "Zm9vYg=="},
      {"fooba", "Zm9vYmE="},
      {"foobar", "Zm9vYmFy"},
      {"\xfb\xff\xbf", "+/+/"},
  };
  for (const auto& [text, encoded] : cases) EXPECT_EQ(base64_of(text), encoded) << encoded;
}

TEST(Base64, PiecesOfWholeTriplesReadAsOne) {
  const std::string bytes = "a workbook's bytes, read in pieces";
  std::string pieces;
  const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
  // Nine bytes are three whole triples, so the first piece ends without padding and the second
  // piece continues the encoding where it left off.
  append_base64(pieces, {data, 9});
  append_base64(pieces, {data + 9, bytes.size() - 9});
  EXPECT_EQ(pieces, base64_of(bytes));
}

}  // namespace
}  // namespace export_files
