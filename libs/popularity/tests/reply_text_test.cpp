#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "popularity/http/delay_headers.h"
#include "popularity/http/reply_text.h"

namespace popularity::http {
namespace {

using namespace std::chrono_literals;

TEST(HeaderSeconds, ReadsPlainNonNegativeNumbersOnly) {
  const std::vector<std::pair<std::string, std::optional<std::chrono::nanoseconds>>> cases = {
      {"30", 30s},   {" 1.5\t", 1500ms},
      {"+2", 2s},    {"2e1", 20s},
      {"0", 0s},     {"-1", {}},
      {"inf", {}},   {"NaN", {}},
      {"", {}},      {"1 s", {}},
      {"0x10", {}},  {"Wed, 21 Oct 2026 07:28:00 GMT", {}},
      {"3\x01", {}}, {"1e300", std::chrono::nanoseconds::max()},
  };
  for (const auto& [value, expected] : cases) {
    EXPECT_EQ(header_seconds({{"Retry-After", value}}, "retry-after"), expected) << value;
  }
  EXPECT_EQ(header_seconds({}, "retry-after"), std::nullopt);
}

TEST(RedactSecretValues, ReplacesSecretsOfFourBytesOrMore) {
  EXPECT_EQ(redact_secret_values("abc abcd xabcdabcdx", {"abc", "abcd"}), "abc *** x******x");
  // Left to right, without overlaps.
  EXPECT_EQ(redact_secret_values("aaaaa", {"aaaa"}), "***a");
  EXPECT_EQ(redact_secret_values("nothing here", {}), "nothing here");
}

TEST(RedactSecretValues, FindsTheSecretAsAServerQuotingTheRequestWouldWriteIt) {
  const std::string secret = "1//0g-Refresh+Tok/en= x";
  const std::string quoted[] = {
      "1%2F%2F0g-Refresh%2BTok%2Fen%3D+x",    // the form body as sent
      "1%2f%2f0g-Refresh%2bTok%2fen%3d+x",    // its hex in lower case
      "1%2F%2F0g-Refresh%2BTok%2Fen%3D%20x",  // a blank as %20
      "1\\/\\/0g-Refresh+Tok\\/en= x",  // in JSON, "/" escaped
      "MS8vMGctUmVmcmVzaCtUb2svZW49IHg=",     // base64
      "MS8vMGctUmVmcmVzaCtUb2svZW49IHg",      // base64url, unpadded
  };
  for (const std::string& form : quoted) {
    EXPECT_EQ(redact_secret_values("{\"echo\":\"refresh_token=" + form + "&grant_type=x\"}",
                                   {secret}),
              "{\"echo\":\"refresh_token=***&grant_type=x\"}")
        << form;
  }
}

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
  reply.body = "ok \xc3 done";
  EXPECT_EQ(read_body_text(reply), "ok \uFFFD done");
}

}  // namespace
}  // namespace popularity::http
