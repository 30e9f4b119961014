/*
 * Reads the two credential unions from a JSON source. The next value is parsed into a standalone
 * document and then read as a union tagged by its "store" or "source" entry. Each union's
 * description is built once, on first use, as a function-local static.
 */
#include "engine/api/action_credentials.h"

#include <nlohmann/json.hpp>

#include "engine/api/action_enums.h"
#include "engine/api/tagged_union.h"
#include "quor-core/json/parsed.h"
#include "quor-core/json/store_names.h"

namespace engine::api {

namespace json = quor_core::json;

namespace {

// The next value, parsed, as a tree of its own for the tagged union reader.
std::expected<json::Document, json::JsonError> take_tree(json::Source& source) {
  nlohmann::json value;
  // take_any consumes the whole next value whatever its shape. The value is buffered as a tree so
  // that read_tagged can find the tag entry before reading the chosen alternative.
  TRY(source.take_any(value));
  return json::from_parsed(value);
}

}  // namespace

std::expected<ConsoleCredentials, json::JsonError> read_console_credentials(json::Source& source) {
  // The tag may be a store name or the alternative's position, since tag_may_be_index is true.
  static const TaggedUnion kUnion{"internally tagged enum ConsoleCredentials", "store",
                                  quor_core::json_enum_names(json::Tag<quor_core::Store>{}),
                                  /*tag_may_be_index=*/true};
  const json::Document tree = TRY(take_tree(source));
  return read_tagged<ConsoleCredentials>(tree.root(), kUnion);
}

std::expected<PopularityCredentials, json::JsonError> read_popularity_credentials(
    json::Source& source) {
  static const TaggedUnion kUnion{"internally tagged enum PopularityCredentials", "source",
                                  popularity_source_names(), /*tag_may_be_index=*/true};
  const json::Document tree = TRY(take_tree(source));
  return read_tagged<PopularityCredentials>(tree.root(), kUnion);
}

}  // namespace engine::api
