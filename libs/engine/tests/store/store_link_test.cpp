/*
 * Tests parse_store_link, which turns user text into a StoreLink (app id and optional country) for
 * the given store, or into an invalid-input ApiError. For the App Store it accepts a bare numeric
 * id or a link on an exact store host. The id comes from an "id<digits>" path segment or an id
 * query pair, and the country comes from the path. For Google Play it accepts a package name or a
 * details link, with the country taken from "gl". Countries come back lowercased.
 */
#include "engine/store/store_link.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace engine {
namespace {

using quor_core::Store;

// With `link` set, the parse must give exactly that link; without it, the parse must fail with
// invalid_input(message).
struct LinkCase {
  Store store;
  std::string text;
  std::optional<StoreLink> link;  // none: fails with `message`
  std::string message = {};
};

// App Store errors quote the trimmed text ('' for blanks), while Google Play errors quote the text
// untrimmed. The App Store skips a non-numeric id pair ("id=abc&id=42" gives 42), prefers a path
// id over a query id, and ignores the scheme. Google Play refuses a link whose first id pair is
// empty even when a later one is valid, and accepts only http, https and market links. "gl=USA" is
// kept as "usa" with no length check. The plus signs in the market link decode to spaces and are
// trimmed away.
TEST(ParseStoreLink, ReadsEveryFormAndRefusesTheRest) {
  const std::vector<LinkCase> cases = {
      // App Store: bare ids, the id in the path or the query, the country.
      {Store::Apple, "  123456789 ", StoreLink{"123456789", std::nullopt}},
      {Store::Apple, "https://apps.apple.com/us/app/some-name/id123456789",
       StoreLink{"123456789", "us"}},
      {Store::Apple, "https://APPS.Apple.COM/us/app/x/id7", StoreLink{"7", "us"}},
      {Store::Apple, "https://apps.apple.com/app/id123456789",
       StoreLink{"123456789", std::nullopt}},
      {Store::Apple, "https://itunes.apple.com/GB/app/id1", StoreLink{"1", "gb"}},
      {Store::Apple, "https://apps.apple.com/de/app/x?id=abc&id=42", StoreLink{"42", "de"}},
      {Store::Apple, "https://apps.apple.com/app/id5?id=6", StoreLink{"5", std::nullopt}},
      {Store::Apple, "weird-scheme://apps.apple.com/fr/app/id9", StoreLink{"9", "fr"}},
      // Query pairs are decoded; path segments are not.
      {Store::Apple, "https://apps.apple.com/app/x?id=%34%32", StoreLink{"42", std::nullopt}},
      {Store::Apple, "https://apps.apple.com/us/app/id%31", std::nullopt,
       "invalid input: 'https://apps.apple.com/us/app/id%31': no app id in link"},
      {Store::Apple, "https://apps.apple.com/us/app/ID123", std::nullopt,
       "invalid input: 'https://apps.apple.com/us/app/ID123': no app id in link"},
      {Store::Apple, "https://apps.apple.com/us/app/id12a", std::nullopt,
       "invalid input: 'https://apps.apple.com/us/app/id12a': no app id in link"},
      {Store::Apple, "apps.apple.com/us/app/id1", std::nullopt,
       "invalid input: 'apps.apple.com/us/app/id1': relative URL without a base"},
      {Store::Apple, "   ", std::nullopt, "invalid input: '': relative URL without a base"},
      // Hostile hosts: suffixes, userinfo and look-alikes are other hosts.
      {Store::Apple, "https://apps.apple.com.evil.test/us/app/id1", std::nullopt,
       "invalid input: 'https://apps.apple.com.evil.test/us/app/id1': not an App Store link"},
      {Store::Apple, "https://apps.apple.com@evil.test/us/app/id1", std::nullopt,
       "invalid input: 'https://apps.apple.com@evil.test/us/app/id1': not an App Store link"},
      {Store::Apple, "https://evilapps.apple.com/us/app/id1", std::nullopt,
       "invalid input: 'https://evilapps.apple.com/us/app/id1': not an App Store link"},
      // Google Play: package names, http, https and market links.
      {Store::Google, " com.example.app ", StoreLink{"com.example.app", std::nullopt}},
      {Store::Google, "https://play.google.com/store/apps/details?id=com.a.b&gl=US&hl=de",
       StoreLink{"com.a.b", "us"}},
      {Store::Google, "http://play.google.com/store/apps/details/?id=com.a.b&gl=USA",
       StoreLink{"com.a.b", "usa"}},
      {Store::Google, "market://details?id=+com.a.b+", StoreLink{"com.a.b", std::nullopt}},
      {Store::Google, "example", std::nullopt, "not a Google Play app URL: example"},
      {Store::Google, " com..example ", std::nullopt, "not a Google Play app URL:  com..example "},
      {Store::Google, ".com.example", std::nullopt, "not a Google Play app URL: .com.example"},
      {Store::Google, "com.example-app", std::nullopt,
       "not a Google Play app URL: com.example-app"},
      {Store::Google, "https://play.google.com/store/apps/details?id=&id=com.a.b", std::nullopt,
       "not a Google Play app URL: https://play.google.com/store/apps/details?id=&id=com.a.b"},
      {Store::Google, "https://play.google.com.evil.test/store/apps/details?id=com.a.b",
       std::nullopt,
       "not a Google Play app URL: "
       "https://play.google.com.evil.test/store/apps/details?id=com.a.b"},
      {Store::Google, "market://search?id=com.a.b", std::nullopt,
       "not a Google Play app URL: market://search?id=com.a.b"},
      {Store::Google, "ftp://play.google.com/store/apps/details?id=com.a.b", std::nullopt,
       "not a Google Play app URL: ftp://play.google.com/store/apps/details?id=com.a.b"},
      {Store::Google, "https://play.google.com/store/apps/details/x?id=com.a.b", std::nullopt,
       "not a Google Play app URL: https://play.google.com/store/apps/details/x?id=com.a.b"},
      {Store::Google, "javascript:alert(1)", std::nullopt,
       "not a Google Play app URL: javascript:alert(1)"},
  };
  for (const auto& c : cases) {
    auto parsed = parse_store_link(c.store, c.text);
    if (c.link) {
      // ASSERT ends the test at the first case that fails to parse, after printing its error, so
      // *parsed is only read from a success.
      ASSERT_TRUE(parsed) << c.text << ": " << parsed.error().message;
      EXPECT_EQ(*parsed, *c.link) << c.text;
    } else {
      ASSERT_FALSE(parsed) << c.text;
      // The whole ApiError is compared, so both its code and its exact message must match.
      EXPECT_EQ(parsed.error(), ApiError::invalid_input(c.message)) << c.text;
    }
  }
}

}  // namespace
}  // namespace engine
