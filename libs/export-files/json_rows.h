#pragma once

// A JSON array of flat objects in the exports' layout, written object by
// object so that no row list is held: two spaces of indentation a level,
// ": " after a key, one member or element a line, "[]" for no objects, no
// line end after the last bracket. The same text as nlohmann's dump(2).
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "export-files/text_output.h"

namespace export_files {

class JsonRowsWriter {
 public:
  explicit JsonRowsWriter(TextOutput& out) : out_(out) {}

  // Starts the next object; its members follow in the order written.
  void begin_row();
  void text(std::string_view key, std::string_view value);
  void optional_text(std::string_view key, std::optional<std::string_view> value);
  // null when absent.
  void number(std::string_view key, std::optional<std::int64_t> value);
  void boolean(std::string_view key, bool value);
  // Closes the last object and the array.
  void finish();

 private:
  void key(std::string_view name);
  void literal(std::string_view key, std::string_view json);

  TextOutput& out_;
  std::string piece_;
  std::uint64_t rows_ = 0;
  bool first_member_ = true;
};

}  // namespace export_files
