#pragma once

// The keyword actions: writing a project's keywords and their search
// phrases (terms). An action on one keyword parses its id (name "keyword")
// before touching the database and returns the keyword's project, which
// the action announces.
#include <cstdint>
#include <expected>
#include <string>
#include <string_view>
#include <vector>

#include "engine/base/api_error.h"
#include "engine/core/engine.h"
#include "quor-core/choices.h"
#include "storage/repos/keywords.h"

namespace engine::workflows {

struct NewKeyword {
  std::string label;  // as typed or answered; normalised on insert
  quor_core::KeywordSection section = quor_core::KeywordSection::Listing;
  storage::repos::KeywordSource source = storage::repos::KeywordSource::Manual;
};

// Inserts the batch in one transaction: labels are normalised, empty ones
// and ones the project already has (ignoring case, earlier records of the
// batch included) are skipped. The ids inserted, in input order; on any
// failure nothing of the batch stays.
std::expected<std::vector<std::int64_t>, ApiError> insert_keywords(
    const Engine& engine, std::int64_t project_id, const std::vector<NewKeyword>& keywords);

struct AddedKeyword {
  std::int64_t project_id = 0;
  std::int64_t keyword_id = 0;
};

// "keyword.add": the project must exist, the label must not normalise to
// nothing ("keyword label is empty"), and a label the project has already
// gives conflict '"<label>" is already tracked'. The new keyword's
// localisation, followed by a check, is queued: into every market when
// `localize`, else only where the store is searched in English (the label
// itself is the phrase there). Every step runs under one hold of the
// writer's lock; a failed queueing is returned and the keyword stays
// stored. The dispatcher announces the state change.
std::expected<AddedKeyword, ApiError> add_keyword(const Engine& engine, std::string_view project_id,
                                                  std::string_view label, bool localize,
                                                  quor_core::KeywordSection section);

// "keyword.update": the label normalised; blank gives "keyword label is
// empty" once the keyword is known to exist. Returns its project.
std::expected<std::int64_t, ApiError> rename_keyword_label(const Engine& engine,
                                                           std::string_view keyword_id,
                                                           std::string_view label);

// "term.set": the market must be one of the project's store (any, not only
// the tracked ones); a phrase that normalises to nothing removes the
// keyword's phrase there. Returns the keyword's project.
std::expected<std::int64_t, ApiError> set_term(const Engine& engine, std::string_view keyword_id,
                                               std::string_view market, std::string_view phrase);

// "keyword.hide": a hidden keyword stays stored but takes no part in checks.
std::expected<std::int64_t, ApiError> set_keyword_hidden(const Engine& engine,
                                                         std::string_view keyword_id, bool hidden);

// "keyword.remove": its terms and alerts go with it.
std::expected<std::int64_t, ApiError> remove_keyword(const Engine& engine,
                                                     std::string_view keyword_id);

}  // namespace engine::workflows
