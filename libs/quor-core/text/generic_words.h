#pragma once

// Generic words ("app", "free", "the", ...) say nothing about what a keyword
// is about, so matching does not count on them. The list comes with the
// scoring tables; whoever folds a keyword passes the set in force.
#include <span>
#include <string>
#include <string_view>
#include <unordered_set>

namespace quor_core {

// A set of generic words, folded once when built.
class GenericWords {
 public:
  GenericWords() = default;  // no word is generic
  explicit GenericWords(std::span<const std::string> words);

  // Whether the folded form of `word`, taken as one unit (a space stays in),
  // is one of the words.
  bool contains(std::string_view word) const;

 private:
  std::unordered_set<std::string> folded_;
};

}  // namespace quor_core
