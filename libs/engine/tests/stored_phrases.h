#pragma once

// The search phrases a project holds, read straight from the database, for
// tests that check what a job wrote.
#include <cstdint>
#include <map>
#include <string>

#include "storage/db.h"
#include "storage/repos/terms.h"

namespace engine::testing {

struct StoredPhrase {
  std::string phrase;
  storage::repos::TermSource source = storage::repos::TermSource::Verbatim;
  friend bool operator==(const StoredPhrase&, const StoredPhrase&) = default;
};

// Every term of the project by "{keyword label}/{country}".
std::map<std::string, StoredPhrase> stored_phrases(const storage::SharedConnection& db,
                                                   std::int64_t project_id);

}  // namespace engine::testing
