/*
 * Splits a tagged-union JSON value into the index of its alternative and the remaining content. An
 * object names its alternative in the tag_key member; every other member is copied, in order, into
 * a new object. An array uses its first element as the tag and copies the rest into a new array. A
 * tag is a string matched by find_alternative, or an unsigned index when tag_may_be_index is set.
 */
#include "engine/api/tagged_union.h"

#include <optional>
#include <string>

#include "quor-core/json/source.h"

namespace engine::api {

namespace json = quor_core::json;

namespace {

std::unexpected<json::JsonError> fail(std::string text) {
  return std::unexpected(json::JsonError{std::move(text)});
}

// Example: with three tags, index 2 is accepted and 3 fails with "variant index 0 <= i < 3". A
// number of any other kind, or a non-string when indexes are off, gets invalid_type.
std::expected<std::size_t, json::JsonError> read_tag(json::ValueRef tag, const TaggedUnion& u) {
  if (tag.kind() == json::Kind::kString) return find_alternative(u, tag.as_string());
  if (u.tag_may_be_index && tag.kind() == json::Kind::kNumber &&
      tag.number_kind() == json::NumberKind::kU64) {
    if (tag.as_u64() < u.tags.size()) return tag.as_u64();
    return fail(json::invalid_value(json::describe(tag),
                                    "variant index 0 <= i < " + std::to_string(u.tags.size())));
  }
  return fail(json::invalid_type(json::describe(tag), "variant identifier"));
}

std::expected<TaggedParts, json::JsonError> split_object(json::ValueRef object,
                                                         const TaggedUnion& u) {
  // A second tag_key member fails with duplicate_field even when the first one was valid. A bad
  // tag stops the split at once, and no tag at all gives missing_field.
  std::optional<std::size_t> alternative;
  json::DocumentBuilder rest;
  rest.begin_object();
  for (const json::Entry entry : object.entries()) {
    if (entry.key.as_string() != u.tag_key) {
      rest.add_key(entry.key.as_string());
      rest.add_copy(entry.value);
    } else if (alternative) {
      return fail(json::duplicate_field(u.tag_key));
    } else {
      alternative = TRY(read_tag(entry.value, u));
    }
  }
  if (!alternative) return fail(json::missing_field(u.tag_key));
  rest.end_object();
  return TaggedParts{*alternative, std::move(rest).finish()};
}

std::expected<TaggedParts, json::JsonError> split_array(json::ValueRef array,
                                                        const TaggedUnion& u) {
  // An empty array has no tag element, so it fails as a missing tag field.
  if (array.size() == 0) return fail(json::missing_field(u.tag_key));
  auto element = array.elements().begin();
  const std::size_t alternative = TRY(read_tag(*element, u));
  json::DocumentBuilder rest;
  rest.begin_array();
  for (++element; element != array.elements().end(); ++element) rest.add_copy(*element);
  rest.end_array();
  return TaggedParts{alternative, std::move(rest).finish()};
}

}  // namespace

// A linear search in which the first equal tag wins; no match reports every known tag through
// unknown_variant.
std::expected<std::size_t, json::JsonError> find_alternative(const TaggedUnion& u,
                                                             std::string_view tag) {
  for (std::size_t i = 0; i < u.tags.size(); ++i) {
    if (u.tags[i] == tag) return i;
  }
  return fail(json::unknown_variant(tag, u.tags));
}

std::expected<TaggedParts, json::JsonError> split_tagged(json::ValueRef value,
                                                         const TaggedUnion& u) {
  if (value.kind() == json::Kind::kObject) return split_object(value, u);
  if (value.kind() == json::Kind::kArray) return split_array(value, u);
  return fail(json::invalid_type(json::describe(value), u.name));
}

}  // namespace engine::api
