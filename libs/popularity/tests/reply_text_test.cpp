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
