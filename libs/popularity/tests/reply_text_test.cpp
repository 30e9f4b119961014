/*
 * Tests the reply text helpers. body_excerpt trims white space and cuts at three hundred
 * characters, counting the two-byte "é" as one and adding an ellipsis when it cuts. read_body_text
 * replaces invalid UTF-8 with the replacement character.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "popularity/http/reply_text.h"

namespace popularity::http {
namespace {

TEST(BodyExcerpt, TrimsAndCutsAtThreeHundredCharacters) {
  const std::string exact(300, 'a');
  std::string long_text;
  for (int i = 0; i < 301; ++i) long_text += "é";

  EXPECT_EQ(body_excerpt("  \n" + exact + " \t"), exact);
  std::string cut;
  for (int i = 0; i < 300; ++i) cut += "é";
  EXPECT_EQ(body_excerpt(long_text), cut + "…");
  EXPECT_EQ(body_excerpt("   "), "");
}

TEST(ReadBodyText, ReplacesInvalidBytes) {
  netkit::HttpResponse reply;
  // "\xc3" opens a two-byte sequence that the following space breaks, so it is invalid on its own.
  reply.body = "ok \xc3 done";
  EXPECT_EQ(read_body_text(reply), "ok \uFFFD done");
}

}  // namespace
}  // namespace popularity::http
