// An agent's answer text on the way to an answer object: the object found
// in the text, then checked against a listing's answer schema.
#include <cstddef>
#include <cstdint>
#include <string>

#include <nlohmann/json.hpp>

#include "ai/completion.h"
#include "ai/schema/builders.h"
#include "ai/structured/answer_object.h"
#include "ai/structured/parse.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const nlohmann::json schema = ai::schema::listing_fields_schema(quor_core::Store::Apple);
  ai::Completion completion;
  completion.text.assign(reinterpret_cast<const char*>(data), size);
  (void)ai::structured::find_answer_object(completion.text);
  (void)ai::structured::parse_structured_answer(completion, schema);
  (void)ai::structured::answer_text_for_repair(completion);
  return 0;
}
