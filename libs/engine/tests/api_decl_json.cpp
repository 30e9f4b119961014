#include "libs/engine/tests/api_decl_json.h"

#include <algorithm>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/api/declarations.h"
#include "engine/commands/api_declaration.h"

namespace engine::api {
namespace {

using nlohmann::json;

// The values of the string unions of the fixed head, read from the text
// itself so that the check follows what the text declares.
std::optional<std::vector<std::string>> head_union_values(std::string_view name) {
  static const std::string text = commands::api_declaration_text();
  const std::string opening = "export type " + std::string(name) + " = \"";
  const std::size_t start = text.find(opening);
  if (start == std::string::npos) return std::nullopt;
  const std::string_view body = std::string_view(text).substr(start, text.find(';', start) - start);
  std::vector<std::string> values;
  for (std::size_t open = body.find('"'); open != std::string_view::npos;) {
    const std::size_t close = body.find('"', open + 1);
    values.emplace_back(body.substr(open + 1, close - open - 1));
    open = body.find('"', close + 1);
  }
  return values;
}

// The members of an object type of the fixed head ("export type Market =
// { store: Store; country: string };"), name and type, in order.
std::optional<std::vector<std::pair<std::string, std::string>>> head_record_members(
    std::string_view name) {
  static const std::string text = commands::api_declaration_text();
  const std::string opening = "export type " + std::string(name) + " = { ";
  const std::size_t start = text.find(opening);
  if (start == std::string::npos) return std::nullopt;
  const std::size_t first = start + opening.size();
  std::string_view body = std::string_view(text).substr(first, text.find(" };", first) - first);
  std::vector<std::pair<std::string, std::string>> members;
  while (!body.empty()) {
    const std::size_t end = std::min(body.find("; "), body.size());
    const std::string_view member = body.substr(0, end);
    const std::size_t colon = member.find(": ");
    members.emplace_back(member.substr(0, colon), member.substr(colon + 2));
    body.remove_prefix(std::min(end + 2, body.size()));
  }
  return members;
}

std::optional<std::vector<std::string>> union_values(std::string_view name) {
  if (const Declaration* d = find_declaration(name); d != nullptr) {
    if (d->kind != DeclarationKind::Enumeration) return std::nullopt;
    return std::vector<std::string>(d->values.begin(), d->values.end());
  }
  return head_union_values(name);
}

// Strips `prefix` and `suffix` from `text` when it has both.
std::optional<std::string_view> inside(std::string_view text, std::string_view prefix,
                                       std::string_view suffix) {
  if (!text.starts_with(prefix) || !text.ends_with(suffix) ||
      text.size() < prefix.size() + suffix.size()) {
    return std::nullopt;
  }
  return text.substr(prefix.size(), text.size() - prefix.size() - suffix.size());
}

class Checker {
 public:
  void check(std::string_view type, const json& value, const std::string& path) {
    if (auto plain = inside(type, "", " | null")) {
      if (value.is_null()) return;
      type = *plain;
    }
    if (type == "string") {
      expect(value.is_string(), path, "a string");
    } else if (type == "number") {
      expect(value.is_number(), path, "a number");
    } else if (type == "boolean") {
      expect(value.is_boolean(), path, "a boolean");
    } else if (auto element = inside(type, "Array<", ">")) {
      check_array(*element, value, path);
    } else if (auto element_list = inside(type, "", "[]")) {
      check_array(*element_list, value, path);
    } else if (auto map_value = inside(type, "{ [key in string]: ", " }")) {
      if (!expect(value.is_object(), path, "an object")) return;
      for (const auto& [key, item] : value.items()) check(*map_value, item, path + "." + key);
    } else if (auto record_args = inside(type, "Record<", ">")) {
      check_keyed_record(*record_args, value, path);
    } else if (auto partial = inside(type, "Partial<", ">")) {
      const Declaration* d = find_declaration(*partial);
      if (d == nullptr || d->kind != DeclarationKind::Record) {
        problem(path, "Partial<> of a type that is not a declared record");
        return;
      }
      check_fields(d->fields, value, path, {}, /*all_optional=*/true);
    } else {
      check_named(type, value, path);
    }
  }

  std::vector<std::string> problems;

 private:
  void problem(const std::string& path, std::string_view what) {
    problems.push_back(path + ": " + std::string(what));
  }

  bool expect(bool ok, const std::string& path, std::string_view kind) {
    if (!ok) problem(path, "expected " + std::string(kind));
    return ok;
  }

  void check_array(std::string_view element, const json& value, const std::string& path) {
    if (!expect(value.is_array(), path, "an array")) return;
    for (std::size_t i = 0; i < value.size(); ++i) {
      check(element, value[i], path + "[" + std::to_string(i) + "]");
    }
  }

  // "Record<K, V>": one key for every value of the union K.
  void check_keyed_record(std::string_view args, const json& value, const std::string& path) {
    const std::size_t comma = args.find(", ");
    const auto keys = union_values(args.substr(0, comma));
    if (comma == std::string_view::npos || !keys) {
      problem(path, "unsupported type Record<" + std::string(args) + ">");
      return;
    }
    if (!expect(value.is_object(), path, "an object")) return;
    for (const std::string& key : *keys) {
      if (!value.contains(key)) problem(path, "missing key \"" + key + "\"");
    }
    for (const auto& [key, item] : value.items()) {
      if (std::find(keys->begin(), keys->end(), key) == keys->end()) {
        problem(path, "undeclared key \"" + key + "\"");
      } else {
        check(args.substr(comma + 2), item, path + "." + key);
      }
    }
  }

  void check_named(std::string_view name, const json& value, const std::string& path) {
    const Declaration* d = find_declaration(name);
    if (d == nullptr) {
      if (const auto members = head_record_members(name)) {
        check_head_record(*members, value, path);
        return;
      }
    }
    if (d == nullptr || d->kind == DeclarationKind::Enumeration) {
      check_union_value(name, value, path);
    } else if (d->kind == DeclarationKind::Record) {
      check_fields(d->fields, value, path);
    } else {
      check_variant(*d, value, path);
    }
  }

  void check_head_record(const std::vector<std::pair<std::string, std::string>>& members,
                         const json& value, const std::string& path) {
    if (!expect(value.is_object(), path, "an object")) return;
    for (const auto& [key, item] : value.items()) {
      if (std::ranges::find(members, key, &std::pair<std::string, std::string>::first) ==
          members.end()) {
        problem(path, "undeclared key \"" + key + "\"");
      }
    }
    for (const auto& [key, type] : members) {
      if (!value.contains(key)) {
        problem(path, "missing key \"" + key + "\"");
      } else {
        check(type, value[key], path + "." + key);
      }
    }
  }

  void check_union_value(std::string_view name, const json& value, const std::string& path) {
    const auto values = union_values(name);
    if (!values) {
      problem(path, "undeclared type " + std::string(name));
      return;
    }
    if (!expect(value.is_string(), path, "a " + std::string(name) + " text")) return;
    if (std::find(values->begin(), values->end(), value.get<std::string>()) == values->end()) {
      problem(path, "\"" + value.get<std::string>() + "\" is no " + std::string(name));
    }
  }

  void check_variant(const Declaration& d, const json& value, const std::string& path) {
    if (!expect(value.is_object(), path, "an object")) return;
    const std::string key(d.tag_key);
    if (!value.contains(key) || !value[key].is_string()) {
      problem(path, "missing tag \"" + key + "\"");
      return;
    }
    const std::string tag = value[key].get<std::string>();
    const auto it = std::find_if(d.variants.begin(), d.variants.end(),
                                 [&](const Variant& v) { return v.tag == tag; });
    if (it == d.variants.end()) {
      problem(path, "\"" + tag + "\" is no variant of " + std::string(d.name));
      return;
    }
    check_fields(it->fields, value, path, d.tag_key);
  }

  void check_fields(std::span<const Field> fields, const json& value, const std::string& path,
                    std::string_view tag_key = {}, bool all_optional = false) {
    if (!expect(value.is_object(), path, "an object")) return;
    for (const auto& [key, item] : value.items()) {
      const bool declared =
          key == tag_key ||
          std::any_of(fields.begin(), fields.end(), [&](const Field& f) { return f.name == key; });
      if (!declared) problem(path, "undeclared key \"" + key + "\"");
    }
    for (const Field& field : fields) {
      const std::string key(field.name);
      const bool optional = field.optional || all_optional;
      if (!value.contains(key)) {
        if (!optional) problem(path, "missing key \"" + key + "\"");
      } else if (field.optional && value[key].is_null()) {
        // An optional field without a value is left out, never null.
        problem(path + "." + key, "null for an optional field; leave it out");
      } else {
        check(field.type, value[key], path + "." + key);
      }
    }
  }
};

}  // namespace

::testing::AssertionResult matches_declaration(std::string_view type, const json& value) {
  Checker checker;
  checker.check(type, value, "$");
  if (checker.problems.empty()) return ::testing::AssertionSuccess();
  auto failure = ::testing::AssertionFailure();
  failure << "JSON does not match " << type << ":";
  for (const std::string& p : checker.problems) failure << "\n  " << p;
  return failure;
}

}  // namespace engine::api
