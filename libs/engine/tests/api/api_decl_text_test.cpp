/*
 * Tests the generated TypeScript-style declaration text. It must match a golden file byte for
 * byte, stay stable and plainly laid out, and declare each type once in the order api_declarations
 * gives. It must also write doc comments that cannot break out of their block and read the Action
 * union's tags back in vocabulary order through action_tags. The golden file's path comes from the
 * VANTORIUM_API_GOLDEN macro. Small helpers read a file, split lines and count substrings.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/api/action_union.h"
#include "engine/api/declaration_text.h"
#include "engine/api/declarations.h"
#include "engine/commands/api_declaration.h"

namespace engine::api {
namespace {

std::string read_file(const std::string& path) {
  // Binary mode leaves line feeds untranslated, so the byte comparison sees the file as stored. A
  // file that cannot be read leaves the text empty, which the golden test asserts against.
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

std::vector<std::string> split_lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  // getline drops each line feed and gives no extra entry for a single final one, so "a" and "a\n"
  // split alike.
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

std::size_t count(std::string_view text, std::string_view needle) {
  std::size_t n = 0;
  // The search resumes one past each hit, so overlapping matches count: count("aaa", "aa") is 2.
  for (auto at = text.find(needle); at != std::string_view::npos; at = text.find(needle, at + 1)) {
    ++n;
  }
  return n;
}

TEST(ApiDeclarationText, MatchesTheGoldenTextByteForByte) {
  const std::string golden = read_file(VANTORIUM_API_GOLDEN);
  ASSERT_FALSE(golden.empty()) << "cannot read " << VANTORIUM_API_GOLDEN;
  const std::string text = commands::api_declaration_text();
  if (text == golden) return;
  const auto want = split_lines(golden);
  const auto got = split_lines(text);
  // Comparing line by line reports the first differing line, numbered from 1, with "<end of text>"
  // standing in for the shorter side.
  for (std::size_t i = 0; i < std::max(want.size(), got.size()); ++i) {
    const std::string generated = i < got.size() ? got[i] : "<end of text>";
    const std::string expected = i < want.size() ? want[i] : "<end of text>";
    ASSERT_EQ(generated, expected) << "first difference at line " << i + 1;
  }
  // Reached only when every split line agreed although the whole texts did not.
  FAIL() << "the texts differ only in their final line feeds";
}

TEST(ApiDeclarationText, IsStableAndPlainlyLaidOut) {
  const std::string text = commands::api_declaration_text();
  EXPECT_EQ(text, commands::api_declaration_text());
  EXPECT_EQ(text.find('\r'), std::string::npos);
  EXPECT_EQ(text.find("bigint"), std::string::npos);
  EXPECT_EQ(text.find("\n\n\n"), std::string::npos);
  EXPECT_TRUE(text.ends_with("\n};\n"));
  // Five head types, the generated declarations, the two maps.
  EXPECT_EQ(count(text, "\nexport type "), 5 + api_declarations().size() + 2);
}

TEST(ApiDeclarationText, DeclaresEachTypeOnceInTextOrder) {
  const auto declarations = api_declarations();
  ASSERT_EQ(declarations.size(), 111u);
  EXPECT_EQ(declarations.front().name, "MarketInfo");
  EXPECT_EQ(declarations.back().name, "RankAlertEvent");
  const std::string text = commands::api_declaration_text();
  std::size_t previous = 0;
  for (const Declaration& d : declarations) {
    // The leading line feed and the trailing " = " keep "Market" from matching inside
    // "MarketInfo".
    const std::string opening = "\nexport type " + std::string(d.name) + " = ";
    EXPECT_EQ(count(text, opening), 1u) << d.name;
    // Since previous starts at 0, even the first declaration must stand after some earlier text.
    EXPECT_GT(text.find(opening), previous) << d.name << " is out of order";
    previous = text.find(opening);
  }
}

TEST(ApiDeclarationText, DocCommentBlockWritesOneStarLinePerLine) {
  const std::string_view lines[] = {" First line.", " Second `line`."};
  EXPECT_EQ(doc_comment_block(lines), "/**\n * First line.\n * Second `line`.\n */\n");
}

TEST(ApiDeclarationText, DocLinesAreSingleLinesWithTheirLeadingBlank) {
  auto check = [](std::string_view owner, const Field& field) {
    for (std::string_view line : doc_lines(field)) {
      EXPECT_TRUE(line.starts_with(' ')) << owner << "." << field.name;
      EXPECT_EQ(line.find('\n'), std::string_view::npos) << owner << "." << field.name;
      EXPECT_EQ(line.find("*/"), std::string_view::npos) << owner << "." << field.name;
    }
  };
  for (const Declaration& d : api_declarations()) {
    for (const Field& field : d.fields) check(d.name, field);
    for (const Variant& variant : d.variants) {
      for (const Field& field : variant.fields) check(variant.tag, field);
    }
  }
}

TEST(ActionUnion, TagsReadBackInVocabularyOrder) {
  const std::string text = commands::api_declaration_text();
  const auto tags = action_tags(text);
  // 63 tags, and each must equal the Action declaration's variant at the same index.
  ASSERT_EQ(tags.size(), 63u);
  EXPECT_EQ(tags.front(), "project.add");
  EXPECT_EQ(tags.back(), "feedback.send");
  const Declaration* action = find_declaration("Action");
  ASSERT_NE(action, nullptr);
  for (std::size_t i = 0; i < tags.size(); ++i) EXPECT_EQ(tags[i], action->variants[i].tag);
  // The scan relies on the tag prefix standing nowhere else in the text.
  EXPECT_EQ(count(text, "\"type\": \""), 63u);
  // 62 separators and the one nullable field of "project.move".
  EXPECT_EQ(count(action_union_text(), " | "), 63u);
}

TEST(ActionUnion, TagScanFollowsTheDeclarationOnly) {
  struct Case {
    std::string text;
    std::vector<std::string> tags;
  };
  // The scan reads only inside the Action declaration, so Other's "c" is skipped. An empty tag is
  // kept, and an unterminated tag at the end of the text is still read. Without an Action
  // declaration no tags come back.
  const std::vector<Case> cases = {
      {"export type Action = { \"type\": \"a\", x: string, } | { \"type\": \"b\" };\n"
       "export type Other = { \"type\": \"c\" };\n",
       {"a", "b"}},
      {"export type Action = { \"type\": \"\", } | { \"type\": \"open", {"", "open"}},
      {"export type Other = { \"type\": \"c\" };\n", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(action_tags(c.text), c.tags) << c.text;
}

}  // namespace
}  // namespace engine::api
