// The lexical half of TextSource: white space, literals, numbers, strings.
#include <charconv>
#include <cstdint>
#include <limits>

#include "quor-core/json/syntax_errors.h"
#include "quor-core/json/text_source.h"
#include "quor-core/text/ascii.h"
#include "quor-core/text/utf8.h"
#include "quor-core/try.h"

namespace quor_core::json {
namespace {

// The character a one-letter escape stands for; 0 for none.
char decode_escape(char c) {
  switch (c) {
    case '"':
    case '\\':
    case '/':
      return c;
    case 'b':
      return '\b';
    case 'f':
      return '\f';
    case 'n':
      return '\n';
    case 'r':
      return '\r';
    case 't':
      return '\t';
    default:
      return 0;
  }
}

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

std::optional<char> TextSource::skip_space() {
  while (index_ < text_.size()) {
    const char c = text_[index_];
    if (c != ' ' && c != '\n' && c != '\t' && c != '\r') return c;
    ++index_;
  }
  return std::nullopt;
}

std::optional<char> TextSource::peek_byte() const {
  if (index_ < text_.size()) return text_[index_];
  return std::nullopt;
}

bool TextSource::peek_digit() const {
  return index_ < text_.size() && is_ascii_digit(text_[index_]);
}

JsonError TextSource::error_at(std::size_t index, std::string_view text) const {
  const std::string_view before = text_.substr(0, index);
  const std::size_t newline = before.rfind('\n');
  const std::size_t line_start = newline == std::string_view::npos ? 0 : newline + 1;
  std::size_t lines = 1;
  for (char c : before) lines += c == '\n' ? 1 : 0;
  return JsonError{std::string(text), lines, index - line_start};
}

JsonError TextSource::error_after(std::string_view text) const {
  return error_at(std::min(text_.size(), index_ + 1), text);
}

std::expected<void, JsonError> TextSource::parse_ident(std::string_view rest) {
  for (char expected : rest) {
    if (index_ == text_.size()) return std::unexpected(error_here(syntax::kEofValue));
    if (text_[index_++] != expected) return std::unexpected(error_here(syntax::kExpectedIdent));
  }
  return {};
}

// A number from its first byte ('-' or a digit). While skipping, only the
// grammar is checked; a number read for its value must also fit a double.
std::expected<Scalar, JsonError> TextSource::scan_number(bool skipping) {
  const std::size_t start = index_;
  const bool negative = text_[index_] == '-';
  if (negative) ++index_;
  // A number cut short by the end of the text is an unfinished value when
  // read, an invalid number when skipped.
  const std::string_view cut_short = skipping ? syntax::kInvalidNumber : syntax::kEofValue;
  if (index_ == text_.size()) return std::unexpected(error_here(cut_short));

  std::uint64_t integer = 0;
  bool integer_fits = true;
  bool nonzero = false;
  std::int64_t magnitude = 0;  // the leading digit's power of ten, plus one
  const char first = text_[index_++];
  if (first == '0') {
    if (peek_digit()) return std::unexpected(error_after(syntax::kInvalidNumber));
  } else if (is_ascii_digit(first)) {
    nonzero = true;
    integer = static_cast<std::uint64_t>(first - '0');
    magnitude = 1;
    while (peek_digit()) {
      const auto digit = static_cast<std::uint64_t>(text_[index_++] - '0');
      ++magnitude;
      if (integer > (std::numeric_limits<std::uint64_t>::max() - digit) / 10) integer_fits = false;
      if (integer_fits) integer = integer * 10 + digit;
    }
  } else {
    return std::unexpected(error_here(syntax::kInvalidNumber));
  }

  bool is_float = false;
  if (peek_byte() == '.') {
    ++index_;
    is_float = true;
    bool any = false;
    while (peek_digit()) {
      const char digit = text_[index_++];
      any = true;
      if (!nonzero && digit == '0') --magnitude;
      if (digit != '0') nonzero = true;
    }
    if (!any) {
      const bool at_end = index_ == text_.size();
      return std::unexpected(
          error_after(at_end && !skipping ? syntax::kEofValue : syntax::kInvalidNumber));
    }
  }

  if (peek_byte() == 'e' || peek_byte() == 'E') {
    ++index_;
    is_float = true;
    bool positive_exponent = true;
    if (peek_byte() == '+') {
      ++index_;
    } else if (peek_byte() == '-') {
      positive_exponent = false;
      ++index_;
    }
    if (index_ == text_.size()) return std::unexpected(error_here(cut_short));
    const char lead = text_[index_++];
    if (!is_ascii_digit(lead)) return std::unexpected(error_here(syntax::kInvalidNumber));
    std::int32_t exponent = lead - '0';
    while (peek_digit()) {
      const auto digit = static_cast<std::int32_t>(text_[index_++] - '0');
      if (exponent > (std::numeric_limits<std::int32_t>::max() - digit) / 10) {
        // An exponent beyond 32 bits: a huge number, or zero. A skipped
        // value is only passed over, whatever its size.
        if (skipping) {
          while (peek_digit()) ++index_;
          break;
        }
        if (nonzero && positive_exponent) {
          return std::unexpected(error_here(syntax::kNumberOutOfRange));
        }
        while (peek_digit()) ++index_;
        return Scalar::of_f64(negative ? -0.0 : 0.0);
      }
      exponent = exponent * 10 + digit;
    }
    magnitude += positive_exponent ? exponent : -static_cast<std::int64_t>(exponent);
  }

  Scalar number;
  number.kind = Kind::kNumber;
  if (skipping) return number;
  if (!is_float && integer_fits) {
    if (!negative) {
      number.number = NumberKind::kU64;
      number.u = integer;
      return number;
    }
    // "-0" is the float negative zero, as in JavaScript.
    constexpr auto kMostNegative = std::uint64_t{1} << 63;
    if (integer != 0 && integer <= kMostNegative) {
      number.number = NumberKind::kI64;
      number.i = integer == kMostNegative ? std::numeric_limits<std::int64_t>::min()
                                          : -static_cast<std::int64_t>(integer);
      return number;
    }
  }
  number.number = NumberKind::kF64;
  const auto res = std::from_chars(text_.data() + start, text_.data() + index_, number.f);
  if (res.ec == std::errc::result_out_of_range) {
    // Too large for a double fails; too small to tell from zero is zero.
    if (magnitude > 0) return std::unexpected(error_here(syntax::kNumberOutOfRange));
    number.f = negative ? -0.0 : 0.0;
  }
  return number;
}

// A string from just past its opening quote. Read, its escapes are decoded
// and it must be UTF-8; skipped, only its escapes are checked. The content
// stays valid until the next string is read.
std::expected<std::string_view, JsonError> TextSource::scan_string(bool skipping) {
  scratch_.clear();
  bool escaped = false;
  std::size_t start = index_;
  while (true) {
    while (index_ < text_.size()) {
      const auto c = static_cast<unsigned char>(text_[index_]);
      if (c == '"' || c == '\\' || c < 0x20) break;
      ++index_;
    }
    if (index_ == text_.size()) return std::unexpected(error_here(syntax::kEofString));
    const char c = text_[index_];
    if (c == '"') {
      std::string_view content = text_.substr(start, index_ - start);
      ++index_;
      if (skipping) return content;
      if (escaped) {
        scratch_ += content;
        content = scratch_;
      }
      if (!utf8::is_valid(content)) return std::unexpected(error_here(syntax::kInvalidCodePoint));
      return content;
    }
    if (c == '\\') {
      if (!skipping) scratch_ += text_.substr(start, index_ - start);
      escaped = true;
      ++index_;
      TRY(scan_escape(skipping));
      start = index_;
      continue;
    }
    // A control character: a string being read is reported past it.
    if (!skipping) ++index_;
    return std::unexpected(error_here(syntax::kControlCharacter));
  }
}

std::expected<void, JsonError> TextSource::scan_escape(bool skipping) {
  if (index_ == text_.size()) return std::unexpected(error_here(syntax::kEofString));
  const char c = text_[index_++];
  if (c == 'u') {
    // A skipped string may hold lone surrogates.
    if (!skipping) return parse_unicode_escape();
    TRY(hex_escape());
    return {};
  }
  const char decoded = decode_escape(c);
  if (decoded == 0) return std::unexpected(error_here(syntax::kInvalidEscape));
  if (!skipping) scratch_ += decoded;
  return {};
}

// \uXXXX, a surrogate pair as two such escapes in a row.
std::expected<void, JsonError> TextSource::parse_unicode_escape() {
  const std::uint16_t lead = TRY(hex_escape());
  if (lead >= 0xDC00 && lead <= 0xDFFF) return std::unexpected(error_here(syntax::kLoneSurrogate));
  if (lead < 0xD800 || lead > 0xDBFF) {
    utf8::append_char(scratch_, lead);
    return {};
  }
  for (char expected : {'\\', 'u'}) {
    if (index_ == text_.size()) return std::unexpected(error_here(syntax::kEofString));
    if (text_[index_++] != expected) return std::unexpected(error_here(syntax::kEndOfHexEscape));
  }
  const std::uint16_t trail = TRY(hex_escape());
  if (trail < 0xDC00 || trail > 0xDFFF) return std::unexpected(error_here(syntax::kLoneSurrogate));
  utf8::append_char(scratch_, 0x10000 + ((static_cast<char32_t>(lead - 0xD800) << 10) |
                                         static_cast<char32_t>(trail - 0xDC00)));
  return {};
}

std::expected<std::uint16_t, JsonError> TextSource::hex_escape() {
  if (text_.size() - index_ < 4) {
    index_ = text_.size();
    return std::unexpected(error_here(syntax::kEofString));
  }
  int value = 0;
  bool valid = true;
  for (int k = 0; k < 4; ++k) {
    const int digit = hex_value(text_[index_++]);
    valid = valid && digit >= 0;
    value = value * 16 + (digit < 0 ? 0 : digit);
  }
  if (!valid) return std::unexpected(error_here(syntax::kInvalidEscape));
  return static_cast<std::uint16_t>(value);
}

}  // namespace quor_core::json
