#pragma once

// One table per record: each field's JSON key, its type and doc lines as the
// declaration text writes them, and the member it fills. The record's
// reader, its writer and its line in the declaration all come from that
// table, so no key is ever spelled twice.
//
//   constexpr Field kTermSet[] = {
//       field<&TermSet::keyword_id>("keywordId", "string"),
//       field<&TermSet::note>("note", "string", kOptional),
//       field<&TermSet::id, &id_as_text>("id", "string"),  // a writer of its own
//   };
//   const json::RecordDescriptor& json_record(json::Tag<TermSet>) {
//     return reader_of<kTermSet>("struct variant Action::TermSet");
//   }
//   nlohmann::json value = write_fields(kTermSet, &term_set);
//
// Presence follows the declaration: a field declared optional ("?") keeps
// the member's default when absent (and is left out when written as none);
// a std::optional member declared "T | null" reads null as none and is
// written as null; anything else is required. Only files that hold tables
// include this header: it instantiates a reader and a writer per field.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/api/declaration.h"
#include "quor-core/json/record.h"
#include "quor-core/time.h"

namespace engine::api {

namespace record_fields_detail {

template <typename T>
inline constexpr bool kIsOptional = false;
template <typename T>
inline constexpr bool kIsOptional<std::optional<T>> = true;
template <typename T>
inline constexpr bool kIsVector = false;
template <typename T>
inline constexpr bool kIsVector<std::vector<T>> = true;

}  // namespace record_fields_detail

// A member's value as JSON: texts, booleans, numbers, values, enumerations
// (by their names), lists and optional values (null when none).
template <typename T>
nlohmann::ordered_json field_value(const T& value) {
  if constexpr (record_fields_detail::kIsOptional<T>) {
    return value ? field_value(*value) : nlohmann::ordered_json(nullptr);
  } else if constexpr (std::is_enum_v<T>) {
    return std::string(json_enum_names(quor_core::json::Tag<T>{})[static_cast<std::size_t>(value)]);
  } else if constexpr (record_fields_detail::kIsVector<T>) {
    nlohmann::ordered_json array = nlohmann::ordered_json::array();
    for (const auto& each : value) array.push_back(field_value(each));
    return array;
  } else {
    return nlohmann::ordered_json(value);
  }
}

namespace record_fields_detail {

template <auto Member>
using MemberType = typename quor_core::json::detail::MemberOf<Member>::Type;
template <auto Member>
using RecordType = typename quor_core::json::detail::MemberOf<Member>::Record;

// A list member whose writer takes one element: written element by element.
template <typename T, auto Write>
constexpr bool writes_each() {
  if constexpr (kIsVector<T> && !std::is_null_pointer_v<decltype(Write)>) {
    return std::is_invocable_v<decltype(Write), const typename T::value_type&>;
  } else {
    return false;
  }
}
template <typename T, auto Write>
inline constexpr bool kWritesEach = writes_each<T, Write>();

// `Write` null: field_value.
template <auto Member, auto Write, bool LeaveOutNone>
void write_member(nlohmann::ordered_json& object, std::string_view key, const void* record) {
  const auto& value = static_cast<const RecordType<Member>*>(record)->*Member;
  if constexpr (LeaveOutNone) {
    if (!value) return;
  }
  using T = std::remove_cvref_t<decltype(value)>;
  if constexpr (std::is_null_pointer_v<decltype(Write)>) {
    object[std::string(key)] = field_value(value);
  } else if constexpr (kWritesEach<T, Write>) {
    nlohmann::ordered_json array = nlohmann::ordered_json::array();
    for (const auto& each : value) array.push_back(nlohmann::ordered_json(Write(each)));
    object[std::string(key)] = std::move(array);
  } else {
    object[std::string(key)] = nlohmann::ordered_json(Write(value));
  }
}

// The member `Member` of the record `Pointer` points to.
template <auto Pointer, auto Member, auto Write, bool LeaveOutNone>
void write_pointed(nlohmann::ordered_json& object, std::string_view key, const void* record) {
  write_member<Member, Write, LeaveOutNone>(
      object, key, static_cast<const RecordType<Pointer>*>(record)->*Pointer);
}

template <auto Member>
constexpr quor_core::json::Presence presence(bool optional) {
  if (optional) return quor_core::json::Presence::kDefaulted;
  return kIsOptional<MemberType<Member>> ? quor_core::json::Presence::kOptional
                                         : quor_core::json::Presence::kRequired;
}

// Whether field_value gives `T` a JSON form (texts, numbers, booleans,
// values, enumerations, and lists and optionals of those); a writer of the
// field's own always does.
template <typename T>
constexpr bool has_json_form() {
  if constexpr (kIsOptional<T> || kIsVector<T>) {
    return has_json_form<typename T::value_type>();
  } else {
    if constexpr (std::is_enum_v<T>) {
      return requires {
        json_enum_names(quor_core::json::Tag<T>{});
      };
    } else {
      return std::is_constructible_v<nlohmann::ordered_json, const T&>;
    }
  }
}
template <typename T, auto Write>
inline constexpr bool kWritable = !std::is_null_pointer_v<decltype(Write)> || has_json_form<T>();

template <std::size_t N>
constexpr std::array<quor_core::json::Field, N> reader_fields(const Field (&fields)[N]) {
  std::array<quor_core::json::Field, N> out{};
  for (std::size_t i = 0; i < N; ++i) out[i] = {fields[i].name, fields[i].presence, fields[i].read};
  return out;
}

template <std::size_t N>
constexpr std::array<quor_core::json::Field, N> lenient_fields(const Field (&fields)[N]) {
  std::array<quor_core::json::Field, N> out = reader_fields(fields);
  for (auto& each : out) {
    if (each.presence == quor_core::json::Presence::kOptional)
      each.presence = quor_core::json::Presence::kDefaulted;
  }
  return out;
}

template <const auto& Table>
struct Reader {
  static constexpr auto kFields = reader_fields(Table);
};

template <const auto& Table>
struct LenientReader {
  static constexpr auto kFields = lenient_fields(Table);
};

}  // namespace record_fields_detail

// The reader a field takes unless its table names one (the record reader's
// for the member's type).
template <auto Member>
inline constexpr auto kReadValue =
    &quor_core::json::read_value<record_fields_detail::MemberType<Member>>;

namespace record_fields_detail {

// The writer of `Member` (none for a type with no JSON form of its own).
template <auto Member, auto Write>
constexpr FieldWrite writer(bool optional) {
  using T = MemberType<Member>;
  if constexpr (kWritable<T, Write>) {
    return optional ? &write_member<Member, Write, kIsOptional<T>>
                    : &write_member<Member, Write, false>;
  } else {
    return nullptr;
  }
}

template <auto Member>
constexpr Field described(std::string_view key, std::string_view type, bool optional,
                          DocLines doc) {
  return {.name = key,
          .type = type,
          .optional = optional,
          .doc = doc,
          .presence = presence<Member>(optional)};
}

// The field described with its writer, and whether it is written at all.
template <auto Member, auto Write>
constexpr Field described_written(std::string_view key, std::string_view type, bool optional,
                                  DocLines doc) {
  Field field = described<Member>(key, type, optional, doc);
  field.write = writer<Member, Write>(optional);
  field.written = kWritable<MemberType<Member>, Write>;
  return field;
}

}  // namespace record_fields_detail

// A field of a record's table (see the top of this file). `Read` reads the
// member's value where the record reader's own does not (it returns
// std::expected<T, JsonError> from a Source&); `Write` turns it into JSON
// where field_value does not say it right (null: field_value). A member of
// a type with no JSON form of its own gets no writer.
template <auto Member, auto Read = kReadValue<Member>, auto Write = nullptr>
constexpr Field field(std::string_view key, std::string_view type, bool optional = kRequired,
                      DocLines doc = {}) {
  Field described =
      record_fields_detail::described_written<Member, Write>(key, type, optional, doc);
  described.read = &quor_core::json::detail::read_member<Member, Read>;
  return described;
}

// A field of a record the engine only writes: no reader. `Write` may take
// the member or, for a list, one element (a nested record's writer).
template <auto Member, auto Write = nullptr>
constexpr Field written_field(std::string_view key, std::string_view type,
                              bool optional = kRequired, DocLines doc = {}) {
  static_assert(record_fields_detail::kWritable<record_fields_detail::MemberType<Member>, Write>,
                "a written field needs a writer");
  return record_fields_detail::described_written<Member, Write>(key, type, optional, doc);
}

// A written field whose none leaves its key out, though the declaration has
// the key in every record ("number | null").
template <auto Member, auto Write = nullptr>
constexpr Field written_unless_none(std::string_view key, std::string_view type,
                                    DocLines doc = {}) {
  static_assert(record_fields_detail::kIsOptional<record_fields_detail::MemberType<Member>>,
                "only an optional member can be none");
  Field described = written_field<Member, Write>(key, type, kRequired, doc);
  described.write = &record_fields_detail::write_member<Member, Write, true>;
  return described;
}

// A field of the record a member points to, written as a field of the
// record holding the pointer (a row of a static table, shown with figures
// of its own beside it). `Pointer` is that member, never null when written;
// `Member` and `Write` are as for written_field.
template <auto Pointer, auto Member, auto Write = nullptr>
constexpr Field pointed_field(std::string_view key, std::string_view type,
                              bool optional = kRequired, DocLines doc = {}) {
  static_assert(std::is_same_v<record_fields_detail::MemberType<Pointer>,
                               const record_fields_detail::RecordType<Member>*>,
                "the pointer's target holds the member");
  using namespace record_fields_detail;
  Field described = written_field<Member, Write>(key, type, optional, doc);
  if constexpr (kIsOptional<MemberType<Member>>) {
    described.write = optional ? &write_pointed<Pointer, Member, Write, true>
                               : &write_pointed<Pointer, Member, Write, false>;
  } else {
    described.write = &write_pointed<Pointer, Member, Write, false>;
  }
  return described;
}

// `declared` read more leniently than it is declared: an absent key keeps the
// member's default though the declaration has it in every record (clients
// may leave it out; null is still refused).
constexpr Field defaulted_when_absent(Field declared) {
  declared.presence = quor_core::json::Presence::kDefaulted;
  return declared;
}

// `declared` with its key required even where its value may be null.
constexpr Field key_required(Field declared) {
  declared.presence = quor_core::json::Presence::kRequired;
  return declared;
}

// Whether every field has a writer: a member with no JSON form of its own
// and no writer named would be left out of the record without a word.
constexpr bool every_field_written(std::span<const Field> fields) {
  for (const Field& each : fields) {
    if (!each.written) return false;
  }
  return true;
}

// The reader's descriptor of the record `Table` describes, called `name` in
// the reader's type errors ("struct variant Action::TermSet").
template <const auto& Table>
const quor_core::json::RecordDescriptor& reader_of(std::string_view name) {
  static const quor_core::json::RecordDescriptor kRecord{
      name, record_fields_detail::Reader<Table>::kFields};
  return kRecord;
}

// The same, but where a field may be null its key may also be absent and the
// array form may stop before it.
template <const auto& Table>
const quor_core::json::RecordDescriptor& lenient_reader_of(std::string_view name) {
  static const quor_core::json::RecordDescriptor kRecord{
      name, record_fields_detail::LenientReader<Table>::kFields};
  return kRecord;
}

// The record at `record` as an object: each field of `fields` with a writer,
// under its key.
nlohmann::json write_fields(std::span<const Field> fields, const void* record);
// The same with the keys in the table's order (the page's replies, the
// exports and stored forms that keep declaration order). A nested value
// keeps the order its field's writer gives it (a nested record written with
// write_fields_in_order keeps its own table's).
nlohmann::ordered_json write_fields_in_order(std::span<const Field> fields, const void* record);

// Field writers several tables share: an id held as a number, written as
// its decimal text; a time in RFC 3339 UTC, whole seconds, null when none.
nlohmann::ordered_json id_text(const std::int64_t& id);
nlohmann::ordered_json time_text(const std::optional<quor_core::TimePoint>& at);

// A nested record as its own table writes it, in that table's order (the
// writer of a field holding a record, or of a list of them).
template <const auto& Table, typename R>
nlohmann::ordered_json nested(const R& record) {
  return write_fields_in_order(Table, &record);
}

// `value` with the keys of every object by byte, as write_fields gives
// them, but without a map per object: the same text when dumped, cheaper
// where hundreds of records are written only to be dumped.
nlohmann::ordered_json in_byte_order(nlohmann::ordered_json&& value);

// write_fields or write_fields_in_order, by the kind of JSON asked for.
template <typename Json>
Json written_as(std::span<const Field> fields, const void* record) {
  if constexpr (std::is_same_v<Json, nlohmann::ordered_json>) {
    return write_fields_in_order(fields, record);
  } else {
    return write_fields(fields, record);
  }
}

}  // namespace engine::api
