/*
 * Reads a project's keywords and terms under the shared connection's lock. Each term's phrase and
 * source is keyed by its keyword's label and its country, for example "photo/us". A term whose
 * keyword is not listed gets an empty label, and a later term with the same key replaces an
 * earlier one.
 */
#include "libs/engine/tests/stored_phrases.h"

#include "storage/repos/keywords.h"

namespace engine::testing {

std::map<std::string, StoredPhrase> stored_phrases(const storage::SharedConnection& db,
                                                   std::int64_t project_id) {
  auto lock = db.lock();
  std::map<std::int64_t, std::string> labels;
  const auto keywords = storage::repos::list_keywords(**lock, project_id).value();
  for (const auto& keyword : keywords) {
    labels[keyword.id] = keyword.label;
  }
  std::map<std::string, StoredPhrase> found;
  const auto terms = storage::repos::list_project_terms(**lock, project_id).value();
  for (const auto& term : terms) {
    found[labels[term.keyword_id] + "/" + term.country] = {term.phrase, term.source};
  }
  return found;
}

}  // namespace engine::testing
