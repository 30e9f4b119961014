/*
 * Checks agent answers against JSON Schema in two phases. compile_node first turns the schema into
 * a tree of Node records, handing each keyword to compile_keyword. compile_keyword checks the
 * keyword's value and fills the matching Node field, or stops with a message at the keyword's JSON
 * Pointer. validate then walks the instance beside that tree with check, which reports each
 * problem to a Collector that drops further ones once its limit is reached. Both phases build
 * their paths with append_pointer_token.
 */
#include "ai/schema/validator.h"

#include <fmt/format.h>

#include <cmath>
#include <cstdint>
#include <map>
#include <optional>
#include <string_view>

#include <nlohmann/json.hpp>

#include "ai/text_cut.h"
#include "quor-core/text/utf8.h"
#include "quor-core/try.h"

namespace ai::schema {
namespace {

using nlohmann::json;

// The enumerators follow the rows of kTypeNames: noun and type_from_keyword convert between them
// by position, so the two lists must change together.
enum class JsonType : std::uint8_t { Null, Boolean, Integer, Number, String, Array, Object };

struct TypeName {
  std::string_view keyword;  // the name in a schema
  std::string_view noun;     // the name in a message
};

constexpr TypeName kTypeNames[] = {
    {"null", "null"},        {"boolean", "a boolean"}, {"integer", "an integer"},
    {"number", "a number"},  {"string", "a string"},   {"array", "an array"},
    {"object", "an object"},
};

std::string_view noun(JsonType type) {
  return kTypeNames[static_cast<std::size_t>(type)].noun;
}

// A name outside the seven, such as "float", gives nullopt, which compile_keyword turns into a
// schema error.
std::optional<JsonType> type_from_keyword(std::string_view keyword) {
  for (std::size_t i = 0; i < std::size(kTypeNames); ++i) {
    if (kTypeNames[i].keyword == keyword) return static_cast<JsonType>(i);
  }
  return std::nullopt;
}

// Since draft 6 a number with a zero fraction (1.0) is an integer.
bool is_integral(const json& value) {
  // is_number_integer is also true for unsigned values. For floats, 2.0 counts as an integer,
  // while 2.5 and infinities do not.
  if (value.is_number_integer()) return true;
  if (!value.is_number_float()) return false;
  const double number = value.get<double>();
  return std::isfinite(number) && std::floor(number) == number;
}

// Objects, and the library's binary and discarded kinds, all land in the default.
JsonType type_of(const json& value) {
  switch (value.type()) {
    case json::value_t::null:
      return JsonType::Null;
    case json::value_t::boolean:
      return JsonType::Boolean;
    case json::value_t::number_integer:
    case json::value_t::number_unsigned:
      return JsonType::Integer;
    case json::value_t::number_float:
      return JsonType::Number;
    case json::value_t::string:
      return JsonType::String;
    case json::value_t::array:
      return JsonType::Array;
    default:
      return JsonType::Object;
  }
}

// "number" also admits integers, and "integer" admits 4.0. For 4.0, type_of still names it a
// number, so type_of alone cannot decide these two.
bool has_type(const json& value, JsonType type) {
  if (type == JsonType::Integer) return is_integral(value);
  if (type == JsonType::Number) return value.is_number();
  return type_of(value) == type;
}

// Every 64-bit integer and every double is exact in x86-64's long double,
// so bounds compare exactly whatever kinds the two numbers have.
long double number_of(const json& value) {
  // Unsigned is tested first because is_number_integer is also true for unsigned values, and
  // reading 2^63 as int64_t would come out negative.
  if (value.is_number_unsigned()) return value.get<std::uint64_t>();
  if (value.is_number_integer()) return value.get<std::int64_t>();
  return value.get<double>();
}

// A value as it reads in a message: compact JSON, kept short.
std::string shown(const json& value) {
  // The replace handler makes invalid UTF-8 in a string dump as a replacement character instead of
  // throwing.
  return cap_with_ellipsis(value.dump(-1, ' ', false, json::error_handler_t::replace), 60);
}

// JSON Pointer escaping, one character at a time: a token "a/b~" under "/x" gives "/x/a~1b~0".
std::string append_pointer_token(const std::string& path, std::string_view token) {
  std::string out = path + '/';
  for (char c : token) {
    if (c == '~') {
      out += "~0";
    } else if (c == '/') {
      out += "~1";
    } else {
      out += c;
    }
  }
  return out;
}

}  // namespace

// An empty optional means the keyword was absent and its check is skipped. additional_properties
// starts true, as JSON Schema has it.
struct Validator::Node {
  std::optional<JsonType> type;
  std::optional<json> enumeration;  // an array of the allowed values
  std::optional<std::uint64_t> max_length;
  std::optional<std::uint64_t> min_items;
  std::optional<std::uint64_t> max_items;
  std::optional<json> minimum;
  std::optional<json> maximum;
  std::map<std::string, std::unique_ptr<Node>, std::less<>> properties;
  std::vector<std::string> required;
  bool additional_properties = true;
  std::unique_ptr<Node> items;
};

namespace {

using Node = Validator::Node;
using Compiled = std::expected<Node, std::string>;

// An empty path is the schema's own root.
std::unexpected<std::string> schema_error(std::string_view path, std::string_view what) {
  return std::unexpected(fmt::format("{} at {}", what, path.empty() ? "the root" : path));
}

// nlohmann stores parsed non-negative integers as unsigned, but a built value may be signed, so
// both are accepted. Negative numbers and 3.0 are refused.
std::expected<std::uint64_t, std::string> count_keyword(const json& value, std::string_view path,
                                                        std::string_view keyword) {
  if (value.is_number_unsigned()) return value.get<std::uint64_t>();
  if (value.is_number_integer() && value.get<std::int64_t>() >= 0) {
    return static_cast<std::uint64_t>(value.get<std::int64_t>());
  }
  return schema_error(path, fmt::format("\"{}\" must be a non-negative integer", keyword));
}

Compiled compile_node(const json& schema, const std::string& path);

std::expected<void, std::string> compile_keyword(Node& node, std::string_view keyword,
                                                 const json& value, const std::string& path) {
  // `at` locates errors about this keyword's value and is the base path of the sub-schemas under
  // "properties" and "items".
  const std::string at = append_pointer_token(path, keyword);
  if (keyword == "type") {
    auto type = value.is_string() ? type_from_keyword(value.get<std::string>()) : std::nullopt;
    if (!type) return schema_error(at, "\"type\" must be one type name");
    node.type = type;
  } else if (keyword == "enum") {
    if (!value.is_array()) return schema_error(at, "\"enum\" must be an array");
    node.enumeration = value;
  } else if (keyword == "maxLength" || keyword == "minItems" || keyword == "maxItems") {
    // One count check serves all three keywords; the conditional only chooses which field receives
    // it.
    const std::uint64_t count = TRY(count_keyword(value, at, keyword));
    (keyword == "maxLength"  ? node.max_length
     : keyword == "minItems" ? node.min_items
                             : node.max_items) = count;
  } else if (keyword == "minimum" || keyword == "maximum") {
    // The bound is kept as JSON so number_of can compare it with a value of any numeric kind.
    if (!value.is_number())
      return schema_error(at, fmt::format("\"{}\" must be a number", keyword));
    (keyword == "minimum" ? node.minimum : node.maximum) = value;
  } else if (keyword == "required") {
    // A non-array and a non-string entry both give the one message.
    if (!value.is_array()) return schema_error(at, "\"required\" must be an array of names");
    for (const json& name : value) {
      if (!name.is_string()) return schema_error(at, "\"required\" must be an array of names");
      node.required.push_back(name.get<std::string>());
    }
  } else if (keyword == "additionalProperties") {
    if (!value.is_boolean()) return schema_error(at, "\"additionalProperties\" must be a boolean");
    node.additional_properties = value.get<bool>();
  } else if (keyword == "properties") {
    if (!value.is_object()) return schema_error(at, "\"properties\" must be an object");
    // The first bad property schema ends the whole compile. For example,
    // {"properties":{"a":{"type":"text"}}} gives "\"type\" must be one type name at
    // /properties/a/type".
    for (const auto& [name, property] : value.items()) {
      Node compiled = TRY(compile_node(property, append_pointer_token(at, name)));
      node.properties.emplace(name, std::make_unique<Node>(std::move(compiled)));
    }
  } else if (keyword == "items") {
    node.items = std::make_unique<Node>(TRY(compile_node(value, at)));
  } else {
    // Reported at the schema holding the keyword, e.g. "unsupported keyword \"pattern\" at the
    // root".
    return schema_error(path, fmt::format("unsupported keyword \"{}\"", keyword));
  }
  return {};
}

Compiled compile_node(const json& schema, const std::string& path) {
  // Boolean schemas such as true are refused as well.
  if (!schema.is_object()) return schema_error(path, "a schema must be an object");
  Node node;
  // Keywords come in the object's key order, which is byte order, so of several bad keywords the
  // first one in that order is the one reported.
  for (const auto& [keyword, value] : schema.items())
    TRY(compile_keyword(node, keyword, value, path));
  return node;
}

// Gathers violations up to a limit. With a limit of 0 nothing is kept, and add drops messages once
// full instead of failing.
class Collector {
 public:
  explicit Collector(std::size_t max) : max_(max) {}

  bool full() const { return violations_.size() >= max_; }

  void add(const std::string& path, std::string message) {
    if (!full()) violations_.push_back({path, std::move(message)});
  }

  // Rvalue-qualified, so the list is moved out once, at the end of validate.
  std::vector<Violation> take() && { return std::move(violations_); }

 private:
  std::size_t max_;
  std::vector<Violation> violations_;
};

void check(const Node& node, const json& value, const std::string& path, Collector& out);

void check_bounds(const Node& node, const json& value, const std::string& path, Collector& out) {
  if (value.is_string() && node.max_length) {
    // Counts UTF-8 characters, not bytes: "héllo" is six bytes but five characters, so it passes a
    // maxLength of 5.
    const std::size_t length = quor_core::utf8::count_chars(value.get_ref<const std::string&>());
    if (length > *node.max_length) {
      out.add(path, fmt::format("must be at most {} characters long, found {}", *node.max_length,
                                length));
    }
  }
  if (value.is_number()) {
    // The comparisons are strict, so the bounds are inclusive. With maximum 10, 10.0 passes and
    // 10.5 gives "must be at most 10, found 10.5".
    if (node.minimum && number_of(value) < number_of(*node.minimum)) {
      out.add(path,
              fmt::format("must be at least {}, found {}", node.minimum->dump(), value.dump()));
    }
    if (node.maximum && number_of(value) > number_of(*node.maximum)) {
      out.add(path,
              fmt::format("must be at most {}, found {}", node.maximum->dump(), value.dump()));
    }
  }
  if (value.is_array()) {
    if (node.min_items && value.size() < *node.min_items) {
      out.add(path,
              fmt::format("must have at least {} items, found {}", *node.min_items, value.size()));
    }
    if (node.max_items && value.size() > *node.max_items) {
      out.add(path,
              fmt::format("must have at most {} items, found {}", *node.max_items, value.size()));
    }
  }
}

void check_object(const Node& node, const json& value, const std::string& path, Collector& out) {
  // A missing member is reported at the object's path, not at the member's own path.
  for (const std::string& name : node.required) {
    if (!value.contains(name)) out.add(path, fmt::format("missing required property \"{}\"", name));
  }
  if (!node.additional_properties) {
    for (const auto& [name, member] : value.items()) {
      if (!node.properties.contains(name)) {
        out.add(path, fmt::format("property \"{}\" is not allowed", name));
      }
    }
  }
  // Only members with a compiled property schema are checked further. Other members, allowed or
  // not, are not descended into.
  for (const auto& [name, member] : value.items()) {
    auto property = node.properties.find(name);
    if (property != node.properties.end()) {
      check(*property->second, member, append_pointer_token(path, name), out);
    }
  }
}

void check(const Node& node, const json& value, const std::string& path, Collector& out) {
  // Once the limit is reached, whole subtrees are skipped instead of being walked for nothing.
  if (out.full()) return;
  if (node.type && !has_type(value, *node.type)) {
    out.add(path, fmt::format("expected {}, found {}", noun(*node.type), noun(type_of(value))));
    // A wrong type ends the checks of this value, so its enum, bounds and members add nothing
    // more. Example: "expected a string, found an integer".
    return;
  }
  if (node.enumeration) {
    bool listed = false;
    // Uses nlohmann's equality, under which 1 and 1.0 compare equal.
    for (const json& allowed : *node.enumeration) listed = listed || allowed == value;
    if (!listed) {
      // Lists every allowed value, e.g. "\"x\" is not one of \"a\", \"b\"".
      std::string choices;
      for (const json& allowed : *node.enumeration) {
        choices += choices.empty() ? "" : ", ";
        choices += shown(allowed);
      }
      out.add(path, fmt::format("{} is not one of {}", shown(value), choices));
    }
  }
  check_bounds(node, value, path, out);
  // Runs whenever the value is an object, whether or not the node names a type.
  if (value.is_object()) check_object(node, value, path, out);
  if (value.is_array() && node.items) {
    for (std::size_t i = 0; i < value.size(); ++i) {
      // An element's path ends in its index, so the third element of a root array is "/2".
      check(*node.items, value[i], append_pointer_token(path, std::to_string(i)), out);
    }
  }
}

}  // namespace

std::expected<Validator, std::string> Validator::compile(const json& schema) {
  // The tree lives in a shared const Node, so copies of a Validator share one compiled schema.
  return Validator(std::make_shared<const Node>(TRY(compile_node(schema, ""))));
}

std::vector<Violation> Validator::validate(const json& instance, std::size_t max) const {
  Collector out(max);
  check(*root_, instance, "", out);
  return std::move(out).take();
}

}  // namespace ai::schema
