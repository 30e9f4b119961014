#pragma once

// Which columns of an imported file hold the keyword, the country and the
// number, found by their header names.
#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace popularity {

struct ImportColumns {
  std::size_t keyword = 0;
  std::optional<std::size_t> country;
  std::size_t value = 0;
  bool value_is_volume = false;  // found by a volume name, not a popularity name

  friend bool operator==(const ImportColumns&, const ImportColumns&) = default;
};

// Leading byte-order marks dropped, "_" and "-" read as blanks, white space
// collapsed and trimmed, lower-cased: "\uFEFFSearch_Volume " gives
// "search volume".
std::string normalize_import_header(std::string_view cell);

// Nothing without a keyword column and a popularity or volume column. A
// popularity column wins over a volume column.
std::optional<ImportColumns> resolve_import_columns(std::span<const std::string> header);

}  // namespace popularity
