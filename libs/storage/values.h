#pragma once

// The value rules every repository shares: trimmed and required texts,
// character limits, country codes and stored timestamps.
#include <cstddef>
#include <cstdint>
#include <expected>
#include <string>
#include <string_view>

#include "quor-core/text/utf8.h"
#include "quor-core/time.h"
#include "storage/error.h"

namespace storage {

// `text` without leading and trailing Unicode White_Space.
using quor_core::utf8::trim_white_space;

// The trimmed text with ASCII letters lower-cased (codes, languages).
std::string trimmed_ascii_lower(std::string_view text);

// The trimmed text, or Invalid "<field> must not be empty" when nothing is
// left.
std::expected<std::string, StorageError> required_text(std::string_view field,
                                                       std::string_view text);

// Invalid "<field> exceeds <limit> characters" when the text is longer.
// Characters are Unicode code points, not bytes.
std::expected<void, StorageError> check_max_chars(std::string_view field, std::string_view text,
                                                  std::size_t limit);

// Two lower-case letters a to z after trimming and ASCII lower-casing, or
// Invalid "invalid country code '<text>'" quoting the text as given.
std::expected<std::string, StorageError> normalize_country(std::string_view text);

// Stored timestamps are Unix milliseconds (UTC), sub-millisecond parts cut.
std::int64_t time_to_millis(quor_core::TimePoint time);
// Never fails: a value outside the representable range reads as the epoch.
quor_core::TimePoint time_from_millis(std::int64_t millis);

}  // namespace storage
