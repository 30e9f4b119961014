#pragma once

// What a name or label of a thing (a folder, a project, a keyword, a search
// phrase) may hold: one line of at most 200 characters that reads as what
// it shows. Names the user types are refused when they break this; names a
// store or a file supplies are mended or left out.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace quor_core {

// The database holds folder names and keyword labels to it.
inline constexpr std::size_t kMaxNameChars = 200;

// What keeps a text from being a name. Controls are the C0 controls (TAB
// and the line breaks among them: a name is one line), DEL, and the
// bidirectional embeddings, overrides and isolates U+202A to U+202E and
// U+2066 to U+2069, which make a name display as other text.
enum class NameFault : std::uint8_t { None, Controls, TooLong };

// Of a name as it is stored: a control, else more than kMaxNameChars
// characters (code points, not bytes).
NameFault name_fault(std::string_view name);

// Of a keyword label or search phrase as typed or read, trimmed: its normal
// form (normalize_phrase) as a name. White space of any kind, tabs and
// line breaks included, collapses there into single spaces and is no fault.
NameFault phrase_fault(std::string_view trimmed);

// `text` without the controls, for names from outside: tabs and line
// breaks become a space, the others are dropped. Every other byte stays as
// it was, an ill-formed one included.
std::string without_name_controls(std::string_view text);

}  // namespace quor_core
