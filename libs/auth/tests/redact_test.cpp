// Secrets found in a reply however a server quoting the request wrote them.
#include "auth/redact.h"

#include <gtest/gtest.h>

#include <string>

namespace auth {
namespace {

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
      "1\\/\\/0g-Refresh+Tok\\/en= x",        // in JSON, "/" escaped
      "MS8vMGctUmVmcmVzaCtUb2svZW49IHg=",     // base64
      "MS8vMGctUmVmcmVzaCtUb2svZW49IHg",      // base64url, unpadded
  };
  for (const std::string& form : quoted) {
    EXPECT_EQ(
        redact_secret_values("{\"echo\":\"refresh_token=" + form + "&grant_type=x\"}", {secret}),
        "{\"echo\":\"refresh_token=***&grant_type=x\"}")
        << form;
  }
}

}  // namespace
}  // namespace auth
