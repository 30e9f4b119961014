#pragma once

// A JSON array read element by element with a named reader, for lists of
// records whose json_record lives in another layer (the AI tasks' records
// stored in the optimizer document):
//
//   field<&Doc::measured, &read_list<PhraseMetric, &read_phrase_metric>>("measured", "")
#include <expected>
#include <vector>

#include "quor-core/json/record.h"

namespace engine::api {

template <typename T, auto ReadOne>
std::expected<std::vector<T>, quor_core::json::JsonError> read_list(
    quor_core::json::Source& source) {
  namespace json = quor_core::json;
  const json::Kind kind = TRY(source.peek());
  if (kind != json::Kind::kArray)
    return std::unexpected(json::wrong_type(source, kind, "a sequence"));
  TRY(source.enter_array());
  std::vector<T> out;
  while (TRY(source.next_element())) out.push_back(TRY(ReadOne(source)));
  TRY(source.leave_array());
  return out;
}

}  // namespace engine::api
