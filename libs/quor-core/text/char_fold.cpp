#include "quor-core/text/char_fold.h"

#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/ustring.h>
#include <unicode/utf16.h>

#include <array>

#include "quor-core/text/utf8.h"

namespace quor_core {
namespace {

// Every source character is handled on its own, so the buffers below are
// bounded: a full lower-case mapping gives at most three characters and a
// compatibility decomposition at most eighteen.
constexpr std::size_t kMaxLowered = 3;
constexpr std::size_t kMaxKept = kMaxLowered * 18;

// ICU's normalizer instances are process-wide singletons that live until
// exit; a failure to load them means ICU's data is missing altogether.
const icu::Normalizer2& nfkd() {
  static const icu::Normalizer2* instance = [] {
    UErrorCode status = U_ZERO_ERROR;
    return icu::Normalizer2::getNFKDInstance(status);
  }();
  return *instance;
}

const icu::Normalizer2& nfc() {
  static const icu::Normalizer2* instance = [] {
    UErrorCode status = U_ZERO_ERROR;
    return icu::Normalizer2::getNFCInstance(status);
  }();
  return *instance;
}

bool is_ascii_alnum(char32_t c) {
  return (c >= U'0' && c <= U'9') || (c >= U'a' && c <= U'z') || (c >= U'A' && c <= U'Z');
}

enum class CharClass { Mark, Base, Separator };

// Marks first (some are Alphabetic too); then letters and digits: every
// letter, every number and the few other Alphabetic characters (circled
// letters and the like).
CharClass classify(char32_t c) {
  if (c < 0x80) return is_ascii_alnum(c) ? CharClass::Base : CharClass::Separator;
  const auto cp = static_cast<UChar32>(c);
  const uint32_t category = U_GET_GC_MASK(cp);
  if (category & U_GC_M_MASK) return CharClass::Mark;
  if ((category & (U_GC_L_MASK | U_GC_N_MASK)) || u_isUAlphabetic(cp)) return CharClass::Base;
  return CharClass::Separator;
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
  // A character that the simple mapping keeps is kept by the full one too;
  // the cheap test spares the full mapping for everything but capitals.
  if (u_tolower(cp) == cp) {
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

void append_utf16(std::string& out, const icu::UnicodeString& text) {
  for (int32_t i = 0; i < text.length(); i += U16_LENGTH(text.char32At(i))) {
    utf8::append_char(out, static_cast<char32_t>(text.char32At(i)));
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

void CharFolder::fold_other(char32_t c, std::string& out) {
  if (c == 0x02BC || c == 0x2019) return;  // apostrophes
  std::array<char32_t, kMaxLowered> lowered;
  const std::size_t lowered_count = lower_full(c, lowered);
  Kept kept;
  icu::UnicodeString decomposed;
  for (std::size_t i = 0; i < lowered_count; ++i) {
    const auto cp = static_cast<UChar32>(lowered[i]);
    if (nfkd().isInert(cp) || !nfkd().getDecomposition(cp, decomposed)) {
      filter(lowered[i], kept);
      continue;
    }
    for (int32_t j = 0; j < decomposed.length(); j += U16_LENGTH(decomposed.char32At(j))) {
      filter(static_cast<char32_t>(decomposed.char32At(j)), kept);
    }
  }
  // A lone character out of a decomposition is already composed; only a
  // letter with marks or jamo left over needs composing again.
  if (kept.size < 2 || kept.ascii) {
    for (std::size_t i = 0; i < kept.size; ++i) utf8::append_char(out, kept.chars[i]);
    return;
  }
  icu::UnicodeString remaining;
  for (std::size_t i = 0; i < kept.size; ++i) remaining.append(static_cast<UChar32>(kept.chars[i]));
  UErrorCode status = U_ZERO_ERROR;
  const icu::UnicodeString composed = nfc().normalize(remaining, status);
  append_utf16(out, U_SUCCESS(status) ? composed : remaining);
}

void CharFolder::filter(char32_t c, Kept& kept) {
  switch (classify(c)) {
    case CharClass::Mark: {
      const bool combining_accent = c >= 0x0300 && c <= 0x036F;
      if (combining_accent && previous_base_ != kNoBase &&
          drops_combining_accents(previous_base_)) {
        return;
      }
      kept.push(c);
      return;
    }
    case CharClass::Base:
      kept.push(c);
      previous_base_ = c;
      return;
    case CharClass::Separator:
      kept.push(U' ');
      previous_base_ = kNoBase;
      return;
  }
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
