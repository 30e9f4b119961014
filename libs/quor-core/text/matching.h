#pragma once

// How well a search result fits a keyword, and whether a text contains a
// phrase. Scripts written without spaces (Chinese, Japanese, Korean, Thai,
// Lao, Khmer, Myanmar) have no word boundaries to compare, so their keywords
// and tokens are found as substrings of the joined folded text instead.
#include <span>
#include <string>
#include <string_view>

#include "quor-core/app_summary.h"
#include "quor-core/text/fold.h"

namespace quor_core {

// True when the text holds at least one character of a script written
// without spaces.
bool has_unspaced_script(std::string_view text);

// Whether one folded token occurs in a folded text: an unspaced token as a
// substring of the joined form, any other token as one of the tokens.
bool token_occurs_in(std::string_view token, const FoldedText& text);

// Whether every token occurs in the text (true for no tokens).
bool all_tokens_occur_in(std::span<const std::string> tokens, const FoldedText& text);

// The relevance of a search result to a keyword: 1.0 when the app's name or
// subtitle holds the phrase (or the name holds its words in order), 0.5 when
// name and subtitle together hold every word and the name holds a word that
// is not generic, else 0.0.
float match_app(const FoldedKeyword& keyword, const AppSummary& app);

// Whether the folded text holds the folded phrase, its words adjacent and in
// order. Never true for a phrase or text without words.
bool text_contains_phrase(std::string_view text, std::string_view phrase);

}  // namespace quor_core
