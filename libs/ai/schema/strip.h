#pragma once

// The copy of an answer schema that agents' own structured-output features
// take: without the keywords several of them refuse. Validation keeps using
// the full schema, so a broken limit still comes back through the repair.
#include <nlohmann/json_fwd.hpp>

namespace ai::schema {

// Drops "format", "pattern", "minLength", "maxLength", "minimum", "maximum",
// "minItems", "maxItems" and "uniqueItems" at every level. Member names
// inside "properties" are property names and survive ("properties" that is
// not an object becomes {}). Objects come out with keys in byte order.
nlohmann::json strip_schema_keywords(const nlohmann::json& schema);

}  // namespace ai::schema
