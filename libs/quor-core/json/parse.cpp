/*
 * Streams the text into a DocumentBuilder through TextSource, then lets the source finish; TRY
 * returns the first error either step reports.
 */
#include "quor-core/json/parse.h"

#include "quor-core/json/text_source.h"
#include "quor-core/try.h"

namespace quor_core::json {

std::expected<Document, JsonError> parse(std::string_view text) {
  TextSource source(text);
  DocumentBuilder builder;
  TRY(source.parse_value(builder));
  TRY(source.finish());
  return std::move(builder).finish();
}

}  // namespace quor_core::json
