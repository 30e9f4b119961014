#pragma once

// Generic words ("app", "free", "the", ...) say nothing about what a keyword
// is about, so matching does not count on them. The list comes with the
// scoring tables and is installed process-wide before every engine entry.
#include <memory>
#include <optional>
#include <shared_mutex>
#include <span>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace quor_core {

// A registry of generic words, compared in folded form. Readers share the
// installed set and fold outside the lock; an installation builds its set
// before it locks and only swaps it in.
class GenericWords {
 public:
  // Whether the folded form of `word`, taken as one unit (a space stays in),
  // is an installed generic word. False while nothing is installed.
  bool contains(std::string_view word) const;

  // Installs `words`. Installing the list that is already installed, with the
  // same texts in the same order, changes nothing and costs no folding.
  void install(std::span<const std::string> words);

 private:
  using WordSet = std::unordered_set<std::string>;

  mutable std::shared_mutex mutex_;
  std::optional<std::vector<std::string>> words_;
  std::shared_ptr<const WordSet> folded_;
};

// The process-wide registry, empty until the first installation.
bool is_generic_word(std::string_view word);
void set_generic_words(std::span<const std::string> words);

}  // namespace quor_core
