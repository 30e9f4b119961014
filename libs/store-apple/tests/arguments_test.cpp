/*
 * Checks the argument normalizers and the store error texts. Country codes, app id lists and
 * free-text arguments are trimmed and validated before use. Each failure is an invalid-input error
 * whose message quotes the value it refused. HTTP failures are mapped onto store errors, and only
 * a 404 becomes not-found.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "store-apple/apple_store_error.h"
#include "store-apple/arguments.h"

namespace store_apple {
namespace {

// Collapses a result to "ok" or its error message, so one string comparison checks either outcome.
template <typename T>
std::string error_text(const std::expected<T, AppleStoreError>& result) {
  return result ? "ok" : result.error().message();
}

TEST(Arguments, CountryCodesAreTrimmedAndLowerCased) {
  struct Case {
    std::string input;
    std::string expected;  // the code, or the error text
  };
  // Trimming covers Unicode spaces such as the no-break and em space. The error quotes the
  // untrimmed input, as in ' u '. A non-ASCII letter is refused, not lower-cased.
  const std::vector<Case> cases = {
      {"us", "us"},
      {" US\t", "us"},
      {"\u00A0De\u2003", "de"},
      {"usa", "invalid input: invalid country code 'usa'"},
      {" u ", "invalid input: invalid country code ' u '"},
      {"u1", "invalid input: invalid country code 'u1'"},
      {"", "invalid input: invalid country code ''"},
      {"\u00E9s", "invalid input: invalid country code '\u00E9s'"},
  };
  for (const Case& c : cases) {
    const auto code = normalize_country_code(c.input);
    // Comparing either the code or the message against one column lets good and bad cases share
    // the table.
    EXPECT_EQ(code ? *code : code.error().message(), c.expected) << c.input;
  }
}

TEST(Arguments, AppIdsAreTrimmedAndKeptOnceInFirstOrder) {
  // " 123", "123" and "123 " all trim to one id, so only the first is kept. First-seen order
  // holds, so 123 comes before 7.
  const std::vector<std::string> ids = {" 123", "7", "123", "123 ", "\t7"};
  EXPECT_EQ(collect_unique_app_ids(ids).value(), (std::vector<std::string>{"123", "7"}));
  EXPECT_EQ(collect_unique_app_ids({}).value(), std::vector<std::string>{});
}

TEST(Arguments, AppIdsMustBeDigits) {
  const std::vector<std::string> bad_letter = {"1", " 12a ", "x"};
  // The first bad id stops the whole list. The message shows it trimmed (" 12a " becomes '12a'),
  // and the later "x" is never reported.
  EXPECT_EQ(error_text(collect_unique_app_ids(bad_letter)), "invalid input: invalid app id '12a'");
  const std::vector<std::string> blank = {"1", "  "};
  EXPECT_EQ(error_text(collect_unique_app_ids(blank)), "invalid input: invalid app id ''");
  // A leading plus sign counts as a non-digit.
  const std::vector<std::string> signed_id = {"+5"};
  EXPECT_EQ(error_text(collect_unique_app_ids(signed_id)), "invalid input: invalid app id '+5'");
}

TEST(Arguments, BlankArgumentsAreRefusedByName) {
  // The second argument only names the value in the error text. On success the trimmed text comes
  // back.
  EXPECT_EQ(ensure_arg_not_empty("  fitness app ", "search term").value(), "fitness app");
  EXPECT_EQ(error_text(ensure_arg_not_empty(" \n ", "search term")),
            "invalid input: search term is empty");
}

TEST(AppleStoreErrorText, EachKindHasItsText) {
  EXPECT_EQ(AppleStoreError::structure("mzstore search", "missing pageData").message(),
            "App Store response structure changed (mzstore search): missing pageData");
  EXPECT_EQ(AppleStoreError::not_found("lookup").message(), "not found: lookup");
  EXPECT_EQ(AppleStoreError::invalid_input("x is empty").message(), "invalid input: x is empty");
}

// Every failure other than a 404 stays a wrapped HTTP error, so callers can still read its kind,
// such as throttling.
TEST(AppleStoreErrorText, OnlyA404BecomesNotFound) {
  const auto not_found =
      apple_error_from_http(netkit::HttpError::status_error(404, "https://x/lookup"), "lookup");
  ASSERT_TRUE(std::holds_alternative<AppleStoreError::NotFound>(not_found.kind));
  EXPECT_EQ(not_found.message(), "not found: lookup");

  const auto server = apple_error_from_http(netkit::HttpError::status_error(500, "u"), "lookup");
  EXPECT_EQ(server.message(), "HTTP 500 from u");
  const auto throttled =
      apple_error_from_http(netkit::HttpError::throttled(429, std::chrono::seconds(60)), "t");
  ASSERT_TRUE(std::holds_alternative<netkit::HttpError>(throttled.kind));
  EXPECT_EQ(std::get<netkit::HttpError>(throttled.kind).kind, netkit::HttpError::Kind::Throttled);
}

}  // namespace
}  // namespace store_apple
