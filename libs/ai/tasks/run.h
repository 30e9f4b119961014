#pragma once

// The run every AI task ends with: one structured completion while holding
// a pool slot, the task's reading of the answer with its own checks, and at
// most one more request listing what those checks found. A run sends at
// most four requests (each structured completion repairs the schema once).
#include <concepts>
#include <expected>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "ai/call_scope.h"
#include "ai/error.h"
#include "ai/runner.h"

namespace ai::tasks {

// What a task's reader makes of a valid answer: the record, and the
// problems its checks found (none when the record is good). Problems are
// short sentences naming the offending value in double quotes.
template <typename Record>
struct TaskReading {
  Record record;
  std::vector<std::string> problems;
};

// The error of a reader that cannot read the answer: InvalidOutput with
// "decode: " and the reader's message.
AiError decode_error(std::string_view message, AiProviderId provider);

// The error of an answer whose problems remain after the repair:
// InvalidOutput with the problems joined by "; ".
AiError problems_error(std::span<const std::string> problems, AiProviderId provider);

// The state of one run between the reader's turns; the pool slot is held
// from start() until the run is destroyed.
class TaskRun {
 public:
  // Waits for a slot; Cancelled when the scope's token stops first.
  static std::expected<TaskRun, AiError> start(const AiRunner& runner, const AiCallScope& scope,
                                               std::string system, std::string prompt,
                                               nlohmann::json schema);

  AiProviderId provider() const { return provider_; }
  std::expected<nlohmann::json, AiError> first_answer() const;
  // Asks again with the problems the reader found in `answer`.
  std::expected<nlohmann::json, AiError> repair(const nlohmann::json& answer,
                                                std::span<const std::string> problems) const;
  // The run's end when the repaired answer still has problems.
  AiError problems_remain(std::span<const std::string> problems) const;

 private:
  TaskRun(AiPermit permit, std::shared_ptr<const AiProvider> provider, std::stop_token token,
          CompletionRequest request);

  AiPermit permit_;
  std::shared_ptr<const AiProvider> provider_object_;
  AiProviderId provider_;
  std::stop_token token_;
  CompletionRequest request_;
};

// A task's reader: the valid answer and the answering provider's id in, a
// TaskReading or an AiError (see decode_error) out.
template <typename Reader>
using ReaderRecord =
    decltype(std::declval<std::invoke_result_t<Reader&, const nlohmann::json&, AiProviderId>>()
                 ->record);

template <typename Reader>
std::expected<ReaderRecord<Reader>, AiError> run_task_with_repair(
    const AiRunner& runner, const AiCallScope& scope, std::string system, std::string prompt,
    nlohmann::json schema, Reader&& read) {
  auto run = TaskRun::start(runner, scope, std::move(system), std::move(prompt), std::move(schema));
  if (!run) return std::unexpected(std::move(run.error()));
  auto answer = run->first_answer();
  if (!answer) return std::unexpected(std::move(answer.error()));
  auto reading = std::invoke(read, std::as_const(*answer), run->provider());
  if (!reading) return std::unexpected(std::move(reading.error()));
  if (reading->problems.empty()) return std::move(reading->record);

  auto repaired = run->repair(*answer, reading->problems);
  if (!repaired) return std::unexpected(std::move(repaired.error()));
  auto second = std::invoke(read, std::as_const(*repaired), run->provider());
  if (!second) return std::unexpected(std::move(second.error()));
  if (!second->problems.empty()) return std::unexpected(run->problems_remain(second->problems));
  return std::move(second->record);
}

}  // namespace ai::tasks
