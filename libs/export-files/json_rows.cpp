/*
 * Writes each object's separators ahead of its content. begin_row closes the previous object and
 * opens the next, key puts a comma before every member after the first, and finish closes whatever
 * is open. Each member is built in the reused piece_ buffer and written to the output in one call.
 */
#include "export-files/json_rows.h"

#include "quor-core/json/writer.h"

namespace export_files {

void JsonRowsWriter::begin_row() {
  // The first row opens the array; each later row first closes the object before it.
  out_.write(rows_ == 0 ? "[\n  {" : "\n  },\n  {");
  ++rows_;
  first_member_ = true;
}

void JsonRowsWriter::key(std::string_view name) {
  // Assigning, not appending, clears what the previous member left in piece_.
  piece_ = first_member_ ? "\n    " : ",\n    ";
  first_member_ = false;
  quor_core::json::append_string(piece_, name);
  piece_ += ": ";
}

void JsonRowsWriter::literal(std::string_view name, std::string_view json) {
  key(name);
  piece_ += json;
  out_.write(piece_);
}

void JsonRowsWriter::text(std::string_view name, std::string_view value) {
  key(name);
  quor_core::json::append_string(piece_, value);
  out_.write(piece_);
}

void JsonRowsWriter::optional_text(std::string_view name, std::optional<std::string_view> value) {
  if (value) {
    text(name, *value);
  } else {
    literal(name, "null");
  }
}

void JsonRowsWriter::number(std::string_view name, std::optional<std::int64_t> value) {
  literal(name, value ? std::to_string(*value) : "null");
}

void JsonRowsWriter::boolean(std::string_view name, bool value) {
  literal(name, value ? "true" : "false");
}

void JsonRowsWriter::finish() {
  out_.write(rows_ == 0 ? "[]" : "\n  }\n]");
}

}  // namespace export_files
