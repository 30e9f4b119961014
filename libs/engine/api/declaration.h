#pragma once

// One declaration of the API declaration text (a record, a string union or a
// tagged union) held as constant data. The text is rendered from these
// tables, and tests read the same tables to check each record's JSON, so the
// declared contract and the checked one cannot drift apart. A record whose
// table names its members (record_fields.h) is also read and written
// through that same table.
#include <array>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <span>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

namespace quor_core::json {
struct JsonError;
class Source;
enum class Presence : std::uint8_t;
}  // namespace quor_core::json

namespace engine::api {

// Reads a field's value into the record at `record`.
using FieldRead = std::expected<void, quor_core::json::JsonError> (*)(quor_core::json::Source&,
                                                                      void* record);
// Puts the field of the record at `record` into `object` under `key` (or
// leaves an absent optional field out). Written in order, so a nested record
// may keep its keys in its own table's order.
using FieldWrite = void (*)(nlohmann::ordered_json& object, std::string_view key,
                            const void* record);

// The lines of a field's doc comment, each with the one leading blank it is
// written with (" Tracked country codes."). Unused slots stay empty; no doc
// comment is longer than three lines.
using DocLines = std::array<std::string_view, 3>;

inline constexpr bool kOptional = true;
inline constexpr bool kRequired = false;

struct Field {
  std::string_view name;
  // The type exactly as written in the text: "number | null", "Array<Job>".
  std::string_view type;
  // An optional field may be absent from the JSON; it is written with "?".
  bool optional = kRequired;
  DocLines doc = {};
  // Set by record_fields.h's field<&R::member>: how the member is read and
  // written. A field only declared has neither.
  quor_core::json::Presence presence{};
  FieldRead read = nullptr;
  FieldWrite write = nullptr;
  // Whether the member has a writer: a flag, since comparing a function's
  // address is no constant expression in a sanitized build.
  bool written = false;
};

// The doc lines in use: empty for a field without a doc comment.
constexpr std::span<const std::string_view> doc_lines(const Field& field) {
  std::size_t n = 0;
  while (n < field.doc.size() && !field.doc[n].empty()) ++n;
  return std::span<const std::string_view>(field.doc.data(), n);
}

// One variant of a tagged union: the tag's value and the variant's fields.
struct Variant {
  std::string_view tag;
  std::span<const Field> fields;
};

enum class DeclarationKind { Record, Enumeration, TaggedUnion };

struct Declaration {
  std::string_view name = {};
  DeclarationKind kind = DeclarationKind::Record;
  std::span<const Field> fields = {};             // Record
  std::span<const std::string_view> values = {};  // Enumeration, unquoted
  std::string_view tag_key = {};                  // TaggedUnion
  std::span<const Variant> variants = {};         // TaggedUnion
};

constexpr Declaration record(std::string_view name, std::span<const Field> fields) {
  return {.name = name, .kind = DeclarationKind::Record, .fields = fields};
}

constexpr Declaration enumeration(std::string_view name, std::span<const std::string_view> values) {
  return {.name = name, .kind = DeclarationKind::Enumeration, .values = values};
}

constexpr Declaration tagged_union(std::string_view name, std::string_view tag_key,
                                   std::span<const Variant> variants) {
  return {
      .name = name, .kind = DeclarationKind::TaggedUnion, .tag_key = tag_key, .variants = variants};
}

}  // namespace engine::api
