#include "ai/redact.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ai {
namespace {

struct RedactCase {
  std::string text;
  std::string redacted;
};

TEST(RedactSecrets, ReplacesKeysTokensAndNamedValues) {
  const std::string token40(40, 'T');
  const std::vector<RedactCase> cases = {
      {"", ""},
      {" \n\t\u3000 ", ""},
      {"  plain text\n", "plain text"},
      // Vendor keys; the Anthropic rule runs before the OpenAI one it starts like.
      {"key sk-ant-api03-abcdEFGH_1234-x end", "key [redacted] end"},
      {"sk-ant-abc is short", "sk-ant-abc is short"},
      {"OPENAI sk-proj-abcdefghijklmnop", "OPENAI [redacted]"},
      {"sk-abcdefghijklmno", "sk-abcdefghijklmno"},  // 15 characters: not a key
      // Bearer tokens keep the word and its white space, in their own case.
      {"Authorization: Bearer " + token40, "Authorization: Bearer [redacted]"},
      {"BEARER\u00a0abcdefgh", "BEARER\u00a0[redacted]"},
      {"Bearer abc1234", "Bearer abc1234"},
      // A JSON web token.
      {"jwt eyJhbGciOiJIUzI1NiJ9.eyJzdWIiOiIxMjM0NTY3ODkwIn0.dozjgNryP4J3jVmNHl0w5N_XgL0n3I9Pl",
       "jwt [redacted]"},
      // Named values: the name, quotes and separator stay.
      {"password=abc", "password=abc"},
      {"password=abcd", "password=[redacted]"},
      {R"({"api_key": "abcd1234", "model": "x"})", R"({"api_key": "[redacted]", "model": "x"})"},
      {"secret=abcdefgh, next=1", "secret=[redacted], next=1"},
      {"my_password: 'hunter22'", "my_password: '[redacted]'"},
      {"X-API-KEY: abcdef}", "X-API-KEY: [redacted]}"},
      {"Access-Token = zzzz9999 rest", "Access-Token = [redacted] rest"},
      {"refreshtoken:abcd authToken=wxyz", "refreshtoken:[redacted] authToken=[redacted]"},
  };
  for (const auto& c : cases) EXPECT_EQ(redact_secrets(c.text), c.redacted) << c.text;
}

TEST(RedactSecrets, CapsAt800CharactersAfterRedacting) {
  EXPECT_EQ(redact_secrets(std::string(1000, 'a')), std::string(800, 'a') + "…");
  EXPECT_EQ(redact_secrets(std::string(800, 'a')), std::string(800, 'a'));
  // Characters, not bytes: 800 two-byte letters fit.
  std::string letters;
  for (int i = 0; i < 800; ++i) letters += "é";
  EXPECT_EQ(redact_secrets(letters), letters);
  // A key across the 800th character is replaced before the cut.
  const std::string straddling = std::string(795, 'a') + " sk-abcdefghijklmnopqrstuvwxyz";
  EXPECT_EQ(redact_secrets(straddling), std::string(795, 'a') + " [red…");
}

}  // namespace
}  // namespace ai
