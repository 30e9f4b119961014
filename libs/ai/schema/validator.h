#pragma once

// A JSON Schema validator for exactly the keywords our answer schemas use:
// type (one name), properties, required, additionalProperties (a boolean),
// items (one schema), enum, minItems, maxItems, maxLength (in characters),
// minimum and maximum. Every other keyword is refused when the schema is
// compiled, so a schema never passes answers it meant to stop.
#include <cstddef>
#include <expected>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace ai::schema {

struct Violation {
  std::string path;     // JSON Pointer of the offending value; "" at the root
  std::string message;  // what is wrong with it

  friend bool operator==(const Violation&, const Violation&) = default;
};

class Validator {
 public:
  // The schema's error names the keyword and where it stands in the schema.
  static std::expected<Validator, std::string> compile(const nlohmann::json& schema);

  // The first `max` violations of the instance, in a fixed order: for each
  // value its type, enum and bounds, then missing and unknown members, then
  // its members and elements in document order.
  std::vector<Violation> validate(const nlohmann::json& instance, std::size_t max) const;

  // The compiled schema; defined and used only in validator.cpp.
  struct Node;

 private:
  explicit Validator(std::shared_ptr<const Node> root) : root_(std::move(root)) {}
  std::shared_ptr<const Node> root_;
};

}  // namespace ai::schema
