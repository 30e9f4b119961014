#pragma once

// How the task readers read an answer's records with the strict JSON reader.
#include <expected>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "ai/error.h"
#include "ai/provider_id.h"
#include "ai/tasks/run.h"
#include "quor-core/json/record.h"

namespace ai::tasks {

template <typename Record>
using CheckedAnswer = std::expected<TaskReading<Record>, AiError>;

// The parsed reader words surplus elements of its own; the array form of an
// answer record refuses them as "fewer elements in array", counting them all.
std::expected<void, quor_core::json::JsonError> refuse_surplus_fields(const nlohmann::json& value,
                                                                      std::size_t fields);

// A record of an answer, read from its object or array form.
template <typename Record>
std::expected<Record, quor_core::json::JsonError> read_answer_record(const nlohmann::json& value) {
  namespace json = quor_core::json;
  TRY(refuse_surplus_fields(value, json_record(json::Tag<Record>{}).fields.size()));
  return json::read_parsed<Record>(value);
}

// Field readers for records inside an answer, so that they keep the same
// array rule as the whole answer.
template <typename Record>
std::expected<Record, quor_core::json::JsonError> read_nested_record(
    quor_core::json::Source& source) {
  nlohmann::json value;
  TRY(quor_core::json::read_any(source, value));
  return read_answer_record<Record>(value);
}

template <typename Record>
std::expected<std::vector<Record>, quor_core::json::JsonError> read_nested_records(
    quor_core::json::Source& source) {
  namespace json = quor_core::json;
  const json::Kind kind = TRY(source.peek());
  if (kind != json::Kind::kArray)
    return std::unexpected(json::wrong_type(source, kind, "a sequence"));
  nlohmann::json list;
  TRY(json::read_any(source, list));
  std::vector<Record> records;
  records.reserve(list.size());
  for (const nlohmann::json& element : list)
    records.push_back(TRY(read_answer_record<Record>(element)));
  return records;
}

// The answer's record, or the decode error naming `provider`.
template <typename Record>
std::expected<Record, AiError> decode_answer(const nlohmann::json& answer, AiProviderId provider) {
  auto record = read_answer_record<Record>(answer);
  if (!record) return std::unexpected(decode_error(record.error().message(), provider));
  return std::move(*record);
}

}  // namespace ai::tasks
