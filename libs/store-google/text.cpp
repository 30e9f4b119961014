/*
 * Turns the HTML fragments and count texts of Play pages into plain values. html_to_text runs
 * three passes in a fixed order: line-break tags become line feeds, the remaining tags are cut,
 * and then character references are decoded. Because of that order, a decoded "<" never starts a
 * tag. parse_count_text reads the digits alone, with overflow checks.
 */
#include "store-google/text.h"

#include <array>
#include <charconv>
#include <string_view>

#include "quor-core/text/utf8.h"

namespace store_google {
namespace {

// A reference's ";" must lie among the bytes that start at its "&".
constexpr std::size_t kReferenceReach = 12;

std::string replace_all(std::string_view text, std::string_view from, std::string_view to) {
  std::string out;
  out.reserve(text.size());
  // Scans left to right and never rescans replaced text, so a replacement that contains `from` is
  // not replaced again.
  for (std::size_t at = 0;;) {
    const std::size_t found = text.find(from, at);
    if (found == std::string_view::npos) {
      out.append(text.substr(at));
      return out;
    }
    out.append(text.substr(at, found - at)).append(to);
    at = found + from.size();
  }
}

std::string strip_markup(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t open = text.find('<', at);
    // When no '<' is left, open is npos and the length wraps, so substr keeps the rest of the
    // text.
    out.append(text.substr(at, open - at));
    if (open == std::string_view::npos) break;
    const std::size_t close = text.find('>', open);
    if (close == std::string_view::npos) break;  // an unclosed tag takes the rest
    at = close + 1;
  }
  return out;
}

// The digits of a numeric reference, one "+" allowed before them.
std::optional<char32_t> numeric_reference(std::string_view digits, int base) {
  // std::from_chars accepts no sign, so one '+' is stripped here; "&#++65;" still fails.
  if (!digits.empty() && digits.front() == '+') digits.remove_prefix(1);
  std::uint32_t value = 0;
  const auto [end, error] =
      std::from_chars(digits.data(), digits.data() + digits.size(), value, base);
  // Digits that overflow 32 bits, trailing junk such as "ZZ", or no digits at all give nothing,
  // which leaves the reference as written.
  if (digits.empty() || error != std::errc() || end != digits.data() + digits.size()) {
    return std::nullopt;
  }
  // Only Unicode scalar values decode; surrogates and anything past U+10FFFF are refused.
  const bool scalar = value <= 0x10FFFF && (value < 0xD800 || value > 0xDFFF);
  if (!scalar) return std::nullopt;
  return static_cast<char32_t>(value);
}

std::optional<char32_t> reference_char(std::string_view name) {
  struct Named {
    std::string_view name;
    char32_t c;
  };
  static constexpr std::array<Named, 7> kNamed = {{{"lt", U'<'},
                                                   {"gt", U'>'},
                                                   {"amp", U'&'},
                                                   {"quot", U'"'},
                                                   {"apos", U'\''},
                                                   {"nbsp", U'\u00A0'},
                                                   {"#39", U'\''}}};
  for (const Named& named : kNamed) {
    if (name == named.name) return named.c;
  }
  if (name.starts_with("#x") || name.starts_with("#X"))
    return numeric_reference(name.substr(2), 16);
  if (name.starts_with("#")) return numeric_reference(name.substr(1), 10);
  return std::nullopt;
}

std::string decode_references(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t amp = text.find('&', at);
    out.append(text.substr(at, amp - at));
    if (amp == std::string_view::npos) break;
    // The ';' is sought only within 12 bytes from the '&', and semi is its offset from the '&'.
    // The name therefore runs from amp + 1 for semi - 1 bytes. For example, "&amp;" gives semi 4
    // and the name "amp".
    const std::size_t semi = text.substr(amp, kReferenceReach).find(';');
    const auto c = semi == std::string_view::npos ? std::nullopt
                                                  : reference_char(text.substr(amp + 1, semi - 1));
    if (c) {
      quor_core::utf8::append_char(out, *c);
      at = amp + semi + 1;
    } else {
      out.push_back('&');
      // An undecodable '&' is copied alone and scanning resumes right after it, so a later '&'
      // within the same 12 bytes can still start a reference.
      at = amp + 1;
    }
  }
  return out;
}

}  // namespace

std::string html_to_text(std::string_view html) {
  static constexpr std::array<std::string_view, 5> kLineBreaks = {"<br>", "<br/>", "<br />", "<BR>",
                                                                  "</p>"};
  std::string text(html);
  // The break tags must be replaced before strip_markup runs, which would otherwise drop them
  // without a line feed.
  for (const std::string_view tag : kLineBreaks) text = replace_all(text, tag, "\n");
  const std::string decoded = decode_references(strip_markup(text));
  return std::string(quor_core::utf8::trim_white_space(decoded));
}

std::optional<std::uint64_t> parse_count_text(std::string_view text) {
  std::uint64_t value = 0;
  bool any = false;
  for (const char c : text) {
    if (c < '0' || c > '9') continue;
    any = true;
    // Each digit computes value * 10 + digit with checked arithmetic, so "18446744073709551616"
    // fails at its last digit instead of wrapping.
    if (__builtin_mul_overflow(value, 10u, &value) ||
        __builtin_add_overflow(value, static_cast<std::uint64_t>(c - '0'), &value)) {
      return std::nullopt;
    }
  }
  if (!any) return std::nullopt;
  return value;
}

}  // namespace store_google
