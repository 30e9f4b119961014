/*
 * Pulls text out of raw HTML by forward substring search, with no tree. find_script_body walks
 * script elements until it finds one whose opening tag holds the marker. extract_element_text cuts
 * the span between two markers and cleans it in a fixed order: tags become spaces, then entities
 * are decoded, then white space is collapsed. Because stripping runs first, a reference that
 * decodes to "<" is never read as a tag.
 */
#include "store-apple/html.h"

#include <unicode/uchar.h>

#include "quor-core/text/utf8.h"
#include "store-apple/entities.h"

namespace store_apple {
namespace {

constexpr std::string_view kScriptOpen = "<script";
constexpr std::string_view kScriptClose = "</script>";

// Each tag becomes one space; an unclosed tag drops the rest.
std::string strip_tags(std::string_view inner) {
  std::string out;
  out.reserve(inner.size());
  std::size_t pos = 0;
  while (pos < inner.size()) {
    const std::size_t open = inner.find('<', pos);
    // When no '<' remains, open is npos and open - pos is huge. substr clamps the count, so the
    // whole tail is appended before the break.
    out.append(inner.substr(pos, open - pos));
    if (open == std::string_view::npos) break;
    const std::size_t close = inner.find('>', open);
    // For an unclosed tag, the text before '<' is already kept and everything after it is dropped.
    if (close == std::string_view::npos) break;
    // The space keeps the words on either side apart, e.g. "a<br>b" gives "a b".
    out += ' ';
    pos = close + 1;
  }
  return out;
}

// The words of `text` joined by single spaces; a word ends at any Unicode
// white space, the no-break space included.
std::string collapse_white_space(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  bool gap = false;
  for (std::size_t pos = 0; pos < text.size();) {
    const std::size_t start = pos;
    const char32_t c = quor_core::utf8::next_char(text, pos);
    if (u_isUWhiteSpace(static_cast<UChar32>(c))) {
      gap = true;
      continue;
    }
    if (gap && !out.empty()) out += ' ';
    gap = false;
    out.append(text.substr(start, pos - start));
  }
  return out;
}

}  // namespace

std::optional<std::string_view> find_script_body(std::string_view html, std::string_view marker) {
  std::size_t pos = 0;
  while (true) {
    const std::size_t open = html.find(kScriptOpen, pos);
    if (open == std::string_view::npos) return std::nullopt;
    // The marker is searched only between "<script" and the first '>', so text inside a script
    // body never matches.
    const std::size_t tag_end = html.find('>', open);
    if (tag_end == std::string_view::npos) return std::nullopt;
    const std::size_t close = html.find(kScriptClose, tag_end + 1);
    if (close == std::string_view::npos) return std::nullopt;
    if (html.substr(open, tag_end - open).find(marker) != std::string_view::npos) {
      return html.substr(tag_end + 1, close - tag_end - 1);
    }
    // Searching again from the closing tag cannot match it, because "</script>" does not begin
    // with "<script".
    pos = close;
  }
}

std::optional<std::string> extract_element_text(std::string_view html,
                                                std::string_view start_marker,
                                                std::string_view end_marker) {
  // Only the first start_marker counts. The element's text begins after the first '>' at or after
  // it, so the marker may sit inside the opening tag, as an attribute does.
  const std::size_t start = html.find(start_marker);
  if (start == std::string_view::npos) return std::nullopt;
  const std::size_t tag_end = html.find('>', start);
  if (tag_end == std::string_view::npos) return std::nullopt;
  const std::size_t end = html.find(end_marker, tag_end + 1);
  if (end == std::string_view::npos) return std::nullopt;
  const std::string_view inner = html.substr(tag_end + 1, end - tag_end - 1);
  std::string text = collapse_white_space(decode_entities(strip_tags(inner)));
  // Text that is blank after cleaning counts as missing.
  if (text.empty()) return std::nullopt;
  return text;
}

}  // namespace store_apple
