#include "quor-core/text/generic_words.h"

#include <algorithm>
#include <mutex>

#include "quor-core/text/fold.h"

namespace quor_core {
namespace {

std::string fold_as_one_word(std::string_view word) {
  return fold_token(normalize_for_fold(word));
}

GenericWords& process_registry() {
  static GenericWords registry;
  return registry;
}

}  // namespace

bool GenericWords::contains(std::string_view word) const {
  std::shared_ptr<const WordSet> folded;
  {
    std::shared_lock lock(mutex_);
    folded = folded_;
  }
  if (!folded || folded->empty()) return false;
  return folded->contains(fold_as_one_word(word));
}

void GenericWords::install(std::span<const std::string> words) {
  {
    std::shared_lock lock(mutex_);
    if (words_ && std::ranges::equal(*words_, words)) return;
  }
  auto folded = std::make_shared<WordSet>();
  for (const std::string& word : words) {
    std::string form = fold_as_one_word(word);
    if (!form.empty()) folded->insert(std::move(form));
  }
  std::optional<std::vector<std::string>> list(std::in_place, words.begin(), words.end());
  std::shared_ptr<const WordSet> set = std::move(folded);
  {
    std::unique_lock lock(mutex_);
    words_.swap(list);
    folded_.swap(set);
  }
  // The old list and set are released here, outside the lock; readers that
  // still hold the old set keep it alive until they are done.
}

bool is_generic_word(std::string_view word) {
  return process_registry().contains(word);
}

void set_generic_words(std::span<const std::string> words) {
  process_registry().install(words);
}

}  // namespace quor_core
