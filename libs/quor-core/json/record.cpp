/*
 * Reads records through a Source, by matching object keys to a descriptor's fields or by filling
 * fields in order from an array. read_record peeks at the value's kind and picks one of the two
 * readers. The detail entry points build the matching source and run a type-erased reader into the
 * caller's object. That source is a TextSource with a nesting limit, or a TreeSource over a
 * Document, with nlohmann values converted to a Document first.
 */
#include "quor-core/json/record.h"

#include <bitset>
#include <cassert>

#include <nlohmann/json.hpp>

#include "quor-core/json/parsed.h"
#include "quor-core/json/text_source.h"
#include "quor-core/json/tree_source.h"

namespace quor_core::json {
namespace {

std::expected<void, JsonError> read_object(Source& source, const RecordDescriptor& descriptor,
                                           void* record) {
  assert(descriptor.fields.size() <= kMaxFields);
  TRY(source.enter_object());
  // Bit i marks field i as already read; kMaxFields bounds the descriptor so that every index
  // fits.
  std::bitset<kMaxFields> seen;
  std::string_view key;
  while (TRY(source.next_key(key))) {
    std::size_t index = 0;
    while (index < descriptor.fields.size() && descriptor.fields[index].key != key) ++index;
    if (index == descriptor.fields.size()) {
      if (descriptor.deny_unknown_fields) {
        std::vector<std::string_view> keys;
        for (const Field& f : descriptor.fields) keys.push_back(f.key);
        return std::unexpected(source.record_error(Kind::kObject, unknown_field(key, keys)));
      }
      // An unknown key's value must still be consumed so the next next_key call starts at the
      // following key.
      TRY(source.enter_value());
      TRY(source.skip_value());
      continue;
    }
    // Only known fields are checked; a repeated unknown key is skipped every time.
    if (seen[index]) {
      return std::unexpected(source.record_error(Kind::kObject, duplicate_field(key)));
    }
    seen[index] = true;
    TRY(source.enter_value());
    TRY(descriptor.fields[index].read(source, record));
  }
  // Runs only after every key, so a bad value is reported before a missing field, and the first
  // missing field in declaration order wins.
  for (std::size_t i = 0; i < descriptor.fields.size(); ++i) {
    if (!seen[i] && descriptor.fields[i].presence == Presence::kRequired) {
      return std::unexpected(
          source.record_error(Kind::kObject, missing_field(descriptor.fields[i].key)));
    }
  }
  return source.leave_object();
}

std::expected<void, JsonError> read_array(Source& source, const RecordDescriptor& descriptor,
                                          void* record) {
  TRY(source.enter_array());
  for (std::size_t i = 0; i < descriptor.fields.size(); ++i) {
    // With fields (a, b) and the array [1], b finds no element and, if required, fails with
    // "invalid length 1, expected struct Band with 2 elements".
    if (!TRY(source.next_element())) {
      if (descriptor.fields[i].presence == Presence::kDefaulted) continue;
      return std::unexpected(source.record_error(
          Kind::kArray,
          invalid_length(i, with_elements(descriptor.name, descriptor.fields.size()))));
    }
    TRY(descriptor.fields[i].read(source, record));
  }
  return source.leave_array();
}

}  // namespace

std::expected<void, JsonError> read_record(Source& source, const RecordDescriptor& descriptor,
                                           void* record) {
  const Kind kind = TRY(source.peek());
  if (kind == Kind::kObject) return read_object(source, descriptor, record);
  if (kind == Kind::kArray) return read_array(source, descriptor, record);
  // Any other kind is a type error naming the record.
  return std::unexpected(wrong_type(source, kind, descriptor.name));
}

namespace detail {

std::expected<void, JsonError> read_text_into(std::string_view text, std::size_t max_nesting,
                                              ReadInto read, void* out) {
  TextSource source(text, max_nesting);
  TRY(read(source, out));
  return source.finish();
}

std::expected<void, JsonError> read_parsed_into(ValueRef value, ReadInto read, void* out) {
  TreeSource source(value);
  return read(source, out);
}

std::expected<void, JsonError> read_parsed_into(const nlohmann::json& value, ReadInto read,
                                                void* out) {
  // The converted tree is a local that must outlive the read, since TreeSource refers into it; the
  // result is already in `out` when it goes.
  const Document doc = from_parsed(value);
  return read_parsed_into(doc.root(), read, out);
}

}  // namespace detail
}  // namespace quor_core::json
