#include "quor-core/text/char_fold.h"

#include <unicode/uchar.h>
#include <unicode/unorm2.h>
#include <unicode/ustring.h>
#include <unicode/utf16.h>

#include <array>

#include "quor-core/text/utf8.h"

namespace quor_core {
namespace {

// Every source character is handled on its own, so the buffers below are
// bounded: a full lower-case mapping gives at most three characters and a
// compatibility decomposition at most eighteen UTF-16 units.
constexpr std::size_t kMaxLowered = 3;
constexpr std::size_t kMaxDecomposed = 32;
constexpr std::size_t kMaxKept = kMaxLowered * 18;

const UNormalizer2* nfkd() {
  static const UNormalizer2* instance = [] {
    UErrorCode status = U_ZERO_ERROR;
    return unorm2_getNFKDInstance(&status);
  }();
  return instance;
}

const UNormalizer2* nfc() {
  static const UNormalizer2* instance = [] {
    UErrorCode status = U_ZERO_ERROR;
    return unorm2_getNFCInstance(&status);
  }();
  return instance;
}

bool is_apostrophe(char32_t c) {
  return c == U'\'' || c == 0x02BC || c == 0x2019;
}

bool is_ascii_alnum(char32_t c) {
  return (c >= U'0' && c <= U'9') || (c >= U'a' && c <= U'z') || (c >= U'A' && c <= U'Z');
}

bool is_mark(char32_t c) {
  return (U_GET_GC_MASK(static_cast<UChar32>(c)) & U_GC_M_MASK) != 0;
}

bool is_letter_or_digit(char32_t c) {
  if (c < 0x80) return is_ascii_alnum(c);
  const auto cp = static_cast<UChar32>(c);
  return u_isUAlphabetic(cp) || (U_GET_GC_MASK(cp) & U_GC_N_MASK) != 0;
}

// Accents of the combining block are noise after Latin and Greek letters
// (é, ά, ệ) but spell distinct letters after others (й, ё).
bool drops_combining_accents(char32_t base) {
  return base < 0x0250 || (base >= 0x0370 && base <= 0x03FF) || (base >= 0x1E00 && base <= 0x1EFF);
}

// Full lower-case mapping of one character without context, so that a
// capital sigma always becomes σ and İ becomes i plus a combining dot.
std::size_t lower_full(char32_t c, std::array<char32_t, kMaxLowered>& out) {
  const auto cp = static_cast<UChar32>(c);
  if (!u_hasBinaryProperty(cp, UCHAR_CHANGES_WHEN_LOWERCASED)) {
    out[0] = c;
    return 1;
  }
  UChar src[2];
  int32_t src_len = 0;
  U16_APPEND_UNSAFE(src, src_len, cp);
  UChar dst[2 * kMaxLowered];
  UErrorCode status = U_ZERO_ERROR;
  const int32_t dst_len = u_strToLower(dst, std::size(dst), src, src_len, "", &status);
  if (U_FAILURE(status)) {
    out[0] = c;
    return 1;
  }
  std::size_t n = 0;
  for (int32_t i = 0; i < dst_len && n < kMaxLowered;) {
    UChar32 lowered = 0;
    U16_NEXT_UNSAFE(dst, i, lowered);
    out[n++] = static_cast<char32_t>(lowered);
  }
  return n;
}

void append_utf16(std::string& out, const UChar* text, int32_t length) {
  for (int32_t i = 0; i < length;) {
    UChar32 c = 0;
    U16_NEXT_UNSAFE(text, i, c);
    utf8::append_char(out, static_cast<char32_t>(c));
  }
}

}  // namespace

// The characters of one source character that survive the filter.
struct CharFolder::Kept {
  std::array<char32_t, kMaxKept> chars;
  std::size_t size = 0;
  bool ascii = true;

  void push(char32_t c) {
    if (size == chars.size()) return;
    chars[size++] = c;
    ascii = ascii && c < 0x80;
  }
};

void CharFolder::fold(char32_t c, std::string& out) {
  if (is_apostrophe(c)) return;
  if (c < 0x80) {
    fold_ascii(c, out);
  } else {
    fold_other(c, out);
  }
}

void CharFolder::fold_ascii(char32_t c, std::string& out) {
  if (!is_ascii_alnum(c)) {
    out.push_back(' ');
    previous_base_ = kNoBase;
    return;
  }
  if (c >= U'A' && c <= U'Z') c += U'a' - U'A';
  out.push_back(static_cast<char>(c));
  previous_base_ = c;
}

void CharFolder::fold_other(char32_t c, std::string& out) {
  std::array<char32_t, kMaxLowered> lowered;
  const std::size_t lowered_count = lower_full(c, lowered);
  Kept kept;
  for (std::size_t i = 0; i < lowered_count; ++i) {
    UChar decomposed[kMaxDecomposed];
    UErrorCode status = U_ZERO_ERROR;
    const int32_t length = unorm2_getDecomposition(nfkd(), static_cast<UChar32>(lowered[i]),
                                                   decomposed, kMaxDecomposed, &status);
    if (length < 0 || U_FAILURE(status)) {
      filter(lowered[i], kept);
      continue;
    }
    for (int32_t j = 0; j < length;) {
      UChar32 part = 0;
      U16_NEXT_UNSAFE(decomposed, j, part);
      filter(static_cast<char32_t>(part), kept);
    }
  }
  // A lone character out of a decomposition is already composed; only a
  // letter with marks or jamo left over needs composing again.
  if (kept.size < 2 || kept.ascii) {
    for (std::size_t i = 0; i < kept.size; ++i) utf8::append_char(out, kept.chars[i]);
    return;
  }
  UChar decomposed[2 * kMaxKept];
  int32_t length = 0;
  for (std::size_t i = 0; i < kept.size; ++i) {
    U16_APPEND_UNSAFE(decomposed, length, static_cast<UChar32>(kept.chars[i]));
  }
  UChar composed[2 * kMaxKept];
  UErrorCode status = U_ZERO_ERROR;
  const int32_t composed_length =
      unorm2_normalize(nfc(), decomposed, length, composed, std::size(composed), &status);
  if (U_FAILURE(status)) {
    append_utf16(out, decomposed, length);
  } else {
    append_utf16(out, composed, composed_length);
  }
}

void CharFolder::filter(char32_t c, Kept& kept) {
  if (is_mark(c)) {
    const bool combining_accent = c >= 0x0300 && c <= 0x036F;
    if (combining_accent && previous_base_ != kNoBase && drops_combining_accents(previous_base_)) {
      return;
    }
    kept.push(c);
    return;
  }
  if (is_letter_or_digit(c)) {
    kept.push(c);
    previous_base_ = c;
    return;
  }
  kept.push(U' ');
  previous_base_ = kNoBase;
}

std::vector<CharFold> decompose_text(std::string_view text) {
  std::vector<CharFold> folds;
  CharFolder folder;
  for (std::size_t pos = 0; pos < text.size();) {
    CharFold fold;
    fold.start = pos;
    const char32_t c = utf8::next_char(text, pos);
    fold.end = pos;
    folder.fold(c, fold.piece);
    folds.push_back(std::move(fold));
  }
  return folds;
}

}  // namespace quor_core
