/*
 * Finds where the words of a phrase occur in a title or subtitle and reports them as UTF-16
 * ranges. The text becomes a stream of folded characters, each remembering the source bytes it
 * came from. Spaced phrase tokens match whole words of that stream, and unspaced ones match
 * character runs anywhere in it. The byte ranges are then sorted, merged and converted in one
 * forward pass.
 */
#include "quor-core/text/highlight.h"

#include <algorithm>
#include <string>

#include "quor-core/text/char_fold.h"
#include "quor-core/text/fold.h"
#include "quor-core/text/matching.h"
#include "quor-core/text/utf8.h"

namespace quor_core {
namespace {

struct ByteRange {
  std::size_t start;
  std::size_t end;

  friend auto operator<=>(const ByteRange&, const ByteRange&) = default;
};

// One folded character with the byte range of the source character it came
// from.
struct FoldedChar {
  char32_t c;
  std::size_t start;
  std::size_t end;
};

// Every character a source character folds into carries that source character's byte range, so a
// match always maps back to whole source characters.
std::vector<FoldedChar> folded_stream(std::string_view text) {
  std::vector<FoldedChar> stream;
  stream.reserve(text.size());
  for (const CharFold& fold : decompose_text(text)) {
    for (std::size_t pos = 0; pos < fold.piece.size();) {
      stream.push_back({utf8::next_char(fold.piece, pos), fold.start, fold.end});
    }
  }
  return stream;
}

// Folded text holds no white space but the ASCII spaces the fold puts in
// place of separators.
void add_word_ranges(const std::vector<FoldedChar>& stream,
                     const std::vector<std::string>& spaced_tokens,
                     std::vector<ByteRange>& ranges) {
  std::string word;
  // A word is a maximal run of non-space folded characters, spanning from its first character's
  // source start to its last one's source end.
  for (std::size_t i = 0; i < stream.size();) {
    if (stream[i].c == U' ') {
      ++i;
      continue;
    }
    const std::size_t first = i;
    word.clear();
    for (; i < stream.size() && stream[i].c != U' '; ++i) utf8::append_char(word, stream[i].c);
    const std::string token = fold_token(word);
    if (std::ranges::find(spaced_tokens, token) != spaced_tokens.end()) {
      ranges.push_back({stream[first].start, stream[i - 1].end});
    }
  }
}

void add_substring_ranges(const std::vector<FoldedChar>& stream, std::string_view token,
                          std::vector<ByteRange>& ranges) {
  std::u32string wanted;
  for (std::size_t pos = 0; pos < token.size();) wanted.push_back(utf8::next_char(token, pos));
  // An empty token would otherwise match at every position, and a token longer than the text
  // cannot match.
  if (wanted.empty() || wanted.size() > stream.size()) return;
  // Every start position is tried, so overlapping occurrences each add a range for merge to join.
  for (std::size_t i = 0; i + wanted.size() <= stream.size(); ++i) {
    const bool found = std::equal(wanted.begin(), wanted.end(), stream.begin() + i,
                                  [](char32_t w, const FoldedChar& f) { return w == f.c; });
    if (found) ranges.push_back({stream[i].start, stream[i + wanted.size() - 1].end});
  }
}

std::vector<ByteRange> merge(std::vector<ByteRange> ranges) {
  std::sort(ranges.begin(), ranges.end());
  std::vector<ByteRange> kept;
  for (const ByteRange& range : ranges) {
    // Overlapping or touching ranges join: [0,4) and [4,9) become [0,9), while [0,4) and [5,9)
    // stay apart.
    if (!kept.empty() && range.start <= kept.back().end) {
      kept.back().end = std::max(kept.back().end, range.end);
    } else {
      kept.push_back(range);
    }
  }
  return kept;
}

// Converts ascending byte offsets of one text to UTF-16 offsets in one pass.
class Utf16Counter {
 public:
  explicit Utf16Counter(std::string_view text) : text_(text) {}

  // Offsets must come in ascending order because the counter only moves forward. A character above
  // U+FFFF counts two units (a surrogate pair): for "a😀b", byte offset 5 gives 3.
  std::uint32_t units_before(std::size_t offset) {
    while (pos_ < offset && pos_ < text_.size()) {
      units_ += utf8::next_char(text_, pos_) > 0xFFFF ? 2 : 1;
    }
    return units_;
  }

 private:
  std::string_view text_;
  std::size_t pos_ = 0;
  std::uint32_t units_ = 0;
};

}  // namespace

std::string_view to_text(MatchField field) {
  return field == MatchField::Title ? "title" : "subtitle";
}

std::vector<MatchRange> highlight_matches(std::optional<std::string_view> text,
                                          std::string_view phrase, MatchField field) {
  if (!text) return {};
  std::vector<std::string> spaced;
  std::vector<std::string> unspaced;
  // Each token goes to whole-word or substring matching, depending on whether it holds an
  // unspaced-script character.
  for (std::string& token : fold_text(phrase).tokens) {
    (has_unspaced_script(token) ? unspaced : spaced).push_back(std::move(token));
  }
  const std::vector<FoldedChar> stream = folded_stream(*text);
  std::vector<ByteRange> ranges;
  if (!spaced.empty()) add_word_ranges(stream, spaced, ranges);
  for (const std::string& token : unspaced) add_substring_ranges(stream, token, ranges);

  std::vector<MatchRange> matches;
  Utf16Counter counter(*text);
  // merge yields ascending, disjoint ranges, and start is read before end, as the forward-only
  // counter needs.
  for (const ByteRange& range : merge(std::move(ranges))) {
    const std::uint32_t start = counter.units_before(range.start);
    matches.push_back({field, start, counter.units_before(range.end)});
  }
  return matches;
}

}  // namespace quor_core
