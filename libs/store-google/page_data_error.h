#pragma once

// Why a Play page could not be read through its data blocks.
#include <string>
#include <type_traits>
#include <utility>
#include <variant>

namespace store_google {

class PageDataError {
 public:
  // No keyed data block at all: a consent or captcha page, or new markup.
  // `label` names the page ("search", "details").
  struct NoBlocks {
    std::string label;
  };
  // A block's payload is not one well-formed JSON value.
  struct Decode {
    std::string key;
    std::string message;
  };
  // No block holds the structure the reader looks for.
  struct NoStructure {
    std::string label;
  };
  // The structure is there but a required field is not.
  struct MissingField {
    std::string field;
    std::string label;
  };

  using Kind = std::variant<NoBlocks, Decode, NoStructure, MissingField>;

  template <typename K>
  requires std::is_constructible_v<Kind, K&&> PageDataError(K&& kind)
      : kind_(std::forward<K>(kind)) {}  // NOLINT: implicit by design

  const Kind& kind() const { return kind_; }
  template <typename K>
  const K* as() const {
    return std::get_if<K>(&kind_);
  }

  std::string message() const;

 private:
  Kind kind_;
};

}  // namespace store_google
