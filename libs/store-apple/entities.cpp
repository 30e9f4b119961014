/*
 * Decodes HTML character references in one left-to-right pass. decode_entities finds each "&",
 * looks for a ";" within a bounded window, and has entity_character map the name between them.
 * When that fails, it keeps a literal "&".
 */
#include "store-apple/entities.h"

#include <charconv>
#include <cstdint>
#include <optional>

#include "quor-core/text/utf8.h"

namespace store_apple {
namespace {

// The longest name a reference may have, so a stray "&" costs a bounded
// look-ahead.
constexpr std::size_t kMaxNameLength = 9;

struct NamedEntity {
  std::string_view name;
  char32_t character;
};

constexpr NamedEntity kNamedEntities[] = {
    {"lt", U'<'}, {"gt", U'>'}, {"amp", U'&'}, {"quot", U'"'}, {"apos", U'\''}, {"nbsp", U'\u00A0'},
};

// Digits as an unsigned 32-bit number, one leading "+" allowed, naming a
// Unicode scalar value.
std::optional<char32_t> code_point(std::string_view digits, int base) {
  // A "+" is removed here because from_chars rejects signs, so "&#+65;" decodes to "A".
  if (digits.starts_with('+')) digits.remove_prefix(1);
  if (digits.empty()) return std::nullopt;
  std::uint32_t value = 0;
  const char* end = digits.data() + digits.size();
  const auto [stop, error] = std::from_chars(digits.data(), end, value, base);
  if (error != std::errc() || stop != end) return std::nullopt;
  // Values past U+10FFFF and surrogates are rejected, so "&#xD800;" stays as written.
  if (value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return std::nullopt;
  return static_cast<char32_t>(value);
}

std::optional<char32_t> entity_character(std::string_view name) {
  // "#x" is tested before "#", so "#x41" is not read as decimal.
  if (name.starts_with("#x") || name.starts_with("#X")) return code_point(name.substr(2), 16);
  if (name.starts_with('#')) return code_point(name.substr(1), 10);
  for (const NamedEntity& entity : kNamedEntities) {
    if (entity.name == name) return entity.character;
  }
  return std::nullopt;
}

}  // namespace

std::string decode_entities(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  std::size_t pos = 0;
  while (pos < text.size()) {
    const std::size_t amp = text.find('&', pos);
    if (amp == std::string_view::npos) break;
    out.append(text, pos, amp - pos);
    // The window is the ten bytes after "&": a nine-byte name plus its ";". For "&amp;", semicolon
    // is 3 and the name is "amp".
    const std::size_t semicolon = text.substr(amp + 1, kMaxNameLength + 1).find(';');
    const auto character = semicolon == std::string_view::npos
                               ? std::nullopt
                               : entity_character(text.substr(amp + 1, semicolon));
    if (character) {
      quor_core::utf8::append_char(out, *character);
      pos = amp + 1 + semicolon + 1;
    } else {
      out += '&';
      // Only the "&" is consumed, so in "&&lt;" the first "&" stays literal and "&lt;" still
      // decodes to "<".
      pos = amp + 1;
    }
  }
  // Appends the rest after the last "&", or all of the text when it has none.
  out.append(text.substr(pos));
  return out;
}

}  // namespace store_apple
