/*
 * Checks the small HTML helpers behind the page parsers. They decode entities, find a script body
 * by a marker in its opening tag, and extract an element's text with tags removed, entities
 * decoded and whitespace collapsed. Malformed or truncated input comes back as written or as
 * nullopt, never half-converted.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "store-apple/entities.h"
#include "store-apple/html.h"

namespace store_apple {
namespace {

TEST(Entities, DecodesTheNamedAndNumericReferences) {
  // Only the five XML names and nbsp are known, and case matters. Numbers may be decimal, hex with
  // x or X, or have a leading plus, but not a minus, no digits or bad digits. Surrogates, values
  // past U+10FFFF and values past 32 bits stay as written. Decoding makes one pass, so &amp;lt;
  // becomes &lt;. The ';' must come within nine characters: "#00000233" fits, "#000000233" does
  // not.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"a &lt;b&gt; &amp; &quot;c&quot; &apos;d&apos;", "a <b> & \"c\" 'd'"},
      {"x&nbsp;y", "x\u00A0y"},
      {"&#233; &#xE9; &#XE9; &#xe9; &#+233; &#x+E9;", "\u00E9 \u00E9 \u00E9 \u00E9 \u00E9 \u00E9"},
      {"&#128512;", "\U0001F600"},
      {"&#-233; &#; &#x; &#+; &#12a; &#x1G;", "&#-233; &#; &#x; &#+; &#12a; &#x1G;"},
      {"&#55296; &#x110000; &#4294967296;", "&#55296; &#x110000; &#4294967296;"},
      {"&copy; &LT; &ltx;", "&copy; &LT; &ltx;"},
      {"&amp;lt; stays one step", "&lt; stays one step"},
      {"AT&T and more than ten; later", "AT&T and more than ten; later"},
      {"&#00000233;", "\u00E9"},         // a name of nine characters
      {"&#000000233;", "&#000000233;"},  // ten: the ";" is out of reach
      {"tail &", "tail &"},
      {"&&amp;", "&&"},
  };
  for (const auto& [input, expected] : cases) EXPECT_EQ(decode_entities(input), expected) << input;
}

// The first script whose tag carries the marker wins, so the later one with body 2 is ignored.
TEST(Html, FindsTheFirstScriptWhoseTagHasTheMarker) {
  const std::string page =
      R"(<script src="a.js"></script><script type="application/ld+json" )"
      R"(id="software-application">{"name":"A"}</script><script id="software-application">2)"
      R"(</script>)";
  EXPECT_EQ(find_script_body(page, "software-application"), R"({"name":"A"})");
  EXPECT_EQ(find_script_body(page, "serialized-server-data"), std::nullopt);
  // The marker counts only inside the opening tag.
  EXPECT_EQ(find_script_body("<script>serialized-server-data</script>", "serialized-server-data"),
            std::nullopt);
  // An unfinished body or tag gives nullopt, while an empty body is found as an empty string.
  EXPECT_EQ(find_script_body(R"(<script id="m">{"cut)", "m"), std::nullopt);
  EXPECT_EQ(find_script_body(R"(<script id="m")", "m"), std::nullopt);
  EXPECT_EQ(find_script_body(R"(<script id="m"></script>)", "m"), "");
}

TEST(Html, ElementTextDropsTagsDecodesAndCollapses) {
  struct Case {
    std::string html;
    std::optional<std::string> text;
  };
  // Collapsing also folds nbsp and em space, and a lone '>' is kept. A '<' decoded from an entity
  // is not parsed as a tag again, and an unclosed inner tag swallows the rest. Blank text after
  // decoding, a missing end tag or a missing element all give nullopt.
  const std::vector<Case> cases = {
      {"<h1 class=\"t\">\n  Tom &amp; <b>Jerry</b>\n</h1>", "Tom & Jerry"},
      {"<h1>a&nbsp;&nbsp;b\u2003c</h1>", "a b c"},
      {"<h1>1 > 0</h1>", "1 > 0"},
      {"<h1>&lt;b&gt;kept&lt;/b&gt;</h1>", "<b>kept</b>"},
      {"<h1>before <span unclosed</h1>", "before"},
      {"<h1> <br/> &#32; </h1>", std::nullopt},
      {"<h1>no end", std::nullopt},
      {"<h1", std::nullopt},
      {"<p>no heading</p>", std::nullopt},
  };
  for (const Case& c : cases)
    EXPECT_EQ(extract_element_text(c.html, "<h1", "</h1>"), c.text) << c.html;
}

}  // namespace
}  // namespace store_apple
