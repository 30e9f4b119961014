#include "ai/structured/brace_spans.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

namespace ai::structured {

void PrintTo(const BraceSpan& span, std::ostream* out) {
  *out << "{" << span.open << ", " << span.close << "}";
}

namespace {

// The meaning of a span, one scan per "{": the first "}" that brings the
// scan's depth back to zero, strings and their escapes seen from that "{"
// on. Kept only when the depth never passed `max_nesting`.
std::vector<BraceSpan> spans_scanned_one_by_one(std::string_view text, std::size_t max_nesting) {
  std::vector<BraceSpan> spans;
  for (std::size_t open = 0; open < text.size(); ++open) {
    if (text[open] != '{') continue;
    std::size_t depth = 0;
    std::size_t deepest = 0;
    bool in_string = false;
    for (std::size_t i = open; i < text.size(); ++i) {
      const char c = text[i];
      if (in_string) {
        if (c == '\\') ++i;
        if (c == '"') in_string = false;
      } else if (c == '"') {
        in_string = true;
      } else if (c == '{') {
        deepest = std::max(deepest, ++depth);
      } else if (c == '}' && --depth == 0) {
        if (deepest <= max_nesting) spans.push_back({open, i});
        break;
      }
    }
  }
  return spans;
}

TEST(BraceSpans, AgreeWithAScanFromEachBraceOnEveryShortText) {
  // Every text of up to 7 of these characters: strings opened before a
  // brace, escapes, nesting, and scans that fall into step with each other
  // (as in {"{\""}, where both spans end at the last brace).
  constexpr std::string_view kAlphabet = "{}\"\\";
  std::vector<std::string> texts = {""};
  for (std::size_t length = 0; length < 7; ++length) {
    const std::size_t shorter = texts.size();
    for (std::size_t i = 0; i < shorter; ++i) {
      if (texts[i].size() != length) continue;
      for (char c : kAlphabet) texts.push_back(texts[i] + c);
    }
  }
  for (const std::string& text : texts) {
    for (std::size_t max_nesting : {2u, 64u}) {
      ASSERT_EQ(find_brace_spans(text, max_nesting), spans_scanned_one_by_one(text, max_nesting))
          << text << " nesting " << max_nesting;
    }
  }
}

TEST(BraceSpans, AStrayQuoteInTheProseDoesNotHideTheObject) {
  const std::string text = R"(A 6" screen: {"answer": "a \" } b"} and {x})";
  EXPECT_EQ(find_brace_spans(text, 64), (std::vector<BraceSpan>{{13, 34}, {40, 42}}));
}

TEST(BraceSpans, BracesPastTheNestingBoundLeaveOnlyTheInnerSpans) {
  const std::string text = std::string(100'000, '{') + std::string(100'000, '}');
  const auto spans = find_brace_spans(text, 64);
  ASSERT_EQ(spans.size(), 64u);
  EXPECT_EQ(spans.front(), (BraceSpan{100'000 - 64, 100'000 + 63}));
  EXPECT_EQ(spans.back(), (BraceSpan{99'999, 100'000}));
}

}  // namespace
}  // namespace ai::structured
