/*
 * Turns raw field text into the values repositories store, and converts time points to and from
 * whole Unix milliseconds. Each failing check returns an Invalid StorageError that names the field
 * or quotes the input.
 */
#include "storage/values.h"

#include <fmt/format.h>
#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <chrono>
#include <limits>

#include "quor-core/text/ascii.h"
#include "quor-core/text/utf8.h"
#include "quor-core/vocab.h"

namespace storage {

std::string trimmed_ascii_lower(std::string_view text) {
  return quor_core::ascii_lower(quor_core::utf8::trim_white_space(text));
}

std::expected<std::string, StorageError> required_text(std::string_view field,
                                                       std::string_view text) {
  // Trimming uses Unicode White_Space, so a text of only no-break or ideographic spaces also
  // counts as empty.
  const std::string_view trimmed = quor_core::utf8::trim_white_space(text);
  if (trimmed.empty())
    return std::unexpected(StorageError::invalid(fmt::format("{} must not be empty", field)));
  return std::string(trimmed);
}

std::expected<void, StorageError> check_max_chars(std::string_view field, std::string_view text,
                                                  std::size_t limit) {
  // A limit of 4000 admits 4000 "é" even though they take 8000 bytes.
  if (quor_core::utf8::count_chars(text) > limit) {
    return std::unexpected(
        StorageError::invalid(fmt::format("{} exceeds {} characters", field, limit)));
  }
  return {};
}

std::expected<std::string, StorageError> normalize_country(std::string_view text) {
  std::optional<std::string> code = quor_core::normalize_country_code(text);
  if (!code) {
    return std::unexpected(StorageError::invalid(fmt::format("invalid country code '{}'", text)));
  }
  return *std::move(code);
}

std::int64_t time_to_millis(quor_core::TimePoint time) {
  // floor rounds toward the past, so a time half a millisecond before the epoch gives -1, not 0.
  return std::chrono::floor<std::chrono::milliseconds>(time.time_since_epoch()).count();
}

quor_core::TimePoint time_from_millis(std::int64_t millis) {
  using Ticks = quor_core::TimePoint::duration;
  // kLimit is the largest millisecond count the ticks can hold. A value beyond it, of either sign,
  // returns the default TimePoint instead of overflowing in the conversion.
  constexpr auto kLimit =
      std::chrono::duration_cast<std::chrono::milliseconds>(Ticks::max()).count();
  if (millis > kLimit || millis < -kLimit) return quor_core::TimePoint{};
  return quor_core::from_unix_millis(millis);
}

}  // namespace storage
