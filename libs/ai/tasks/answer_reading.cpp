/*
 * Refuses an array form that has more elements than the record has fields and reports the full
 * element count; objects and arrays no longer than that pass on.
 */
#include "ai/tasks/answer_reading.h"

namespace ai::tasks {

std::expected<void, quor_core::json::JsonError> refuse_surplus_fields(const nlohmann::json& value,
                                                                      std::size_t fields) {
  namespace json = quor_core::json;
  if (!value.is_array() || value.size() <= fields) return {};
  return std::unexpected(
      json::JsonError{json::invalid_length(value.size(), "fewer elements in array")});
}

}  // namespace ai::tasks
