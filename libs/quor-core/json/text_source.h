#pragma once

// Values read straight from JSON text, with the checks and error positions
// of serde_json: most syntax errors point just past the byte that broke the
// rule, a wrong scalar is reported just after it, a wrong container at its
// first byte, a record's own error just after its closing bracket. Values
// that a record skips are only checked for well-formedness, as serde_json
// skips them. Containers nest at most kMaxNesting deep, or as deep as the
// source is told ("recursion limit exceeded" on the bracket past it).
#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "quor-core/json/source.h"

namespace quor_core::json {

class TextSource final : public Source {
 public:
  explicit TextSource(std::string_view text, std::size_t max_nesting = kMaxNesting)
      : text_(text), remaining_depth_(static_cast<int>(std::min(max_nesting, kMaxNesting)) + 1) {}

  // After the last value only white space may follow.
  std::expected<void, JsonError> finish();
  // The next value into `out`, every part of it checked.
  std::expected<void, JsonError> parse_value(DocumentBuilder& out);

  std::expected<Kind, JsonError> peek() override;
  std::expected<Scalar, JsonError> take_scalar() override;
  JsonError error(std::string text) override;
  std::expected<void, JsonError> enter_array() override;
  std::expected<bool, JsonError> next_element() override;
  std::expected<void, JsonError> leave_array() override;
  std::expected<void, JsonError> enter_object() override;
  std::expected<bool, JsonError> next_key(std::string_view& key) override;
  std::expected<void, JsonError> enter_value() override;
  std::expected<void, JsonError> leave_object() override;
  JsonError record_error(Kind container, std::string text) override;
  std::expected<void, JsonError> skip_value() override;
  std::expected<void, JsonError> take_any(nlohmann::json& out) override;
  std::expected<std::size_t, JsonError> take_variant(
      std::span<const std::string_view> names) override;

 private:
  // White space skipped, the next byte; none at the end of the text.
  std::optional<char> skip_space();
  std::optional<char> peek_byte() const;
  bool peek_digit() const;
  JsonError error_at(std::size_t index, std::string_view text) const;
  // At the current byte, or one past it (most syntax errors).
  JsonError error_here(std::string_view text) const { return error_at(index_, text); }
  JsonError error_after(std::string_view text) const;

  std::expected<void, JsonError> descend();
  std::expected<void, JsonError> enter_container();
  std::expected<void, JsonError> parse_ident(std::string_view rest);
  std::expected<Scalar, JsonError> scan_number(bool skipping);
  std::expected<std::string_view, JsonError> scan_string(bool skipping);
  std::expected<void, JsonError> scan_escape(bool skipping);
  std::expected<void, JsonError> parse_unicode_escape();
  std::expected<std::uint16_t, JsonError> hex_escape();
  std::expected<void, JsonError> skip_entry_key();
  std::expected<std::size_t, JsonError> take_variant_name(std::span<const std::string_view> names,
                                                          std::string_view expected);
  std::expected<void, JsonError> take_unit();

  std::string_view text_;
  std::size_t index_ = 0;
  int remaining_depth_;
  std::vector<bool> first_;  // per open container: no element read yet
  std::string scratch_;      // a string with escapes, decoded
  std::size_t key_start_ = 0;
};

}  // namespace quor_core::json
