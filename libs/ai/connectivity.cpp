/*
 * Asks a provider a question whose answer is known, through the structured completion, and turns
 * the outcome into a report timed on the clock's monotonic reading. A failure becomes the report's
 * problem rather than an error.
 */
#include "ai/connectivity.h"

#include <chrono>
#include <memory>

#include <nlohmann/json.hpp>

#include "ai/problem.h"
#include "ai/schema/builders.h"
#include "ai/structured/complete.h"
#include "quor-core/text/utf8.h"

namespace ai {
namespace {

CompletionRequest connectivity_request() {
  const nlohmann::json answer = schema::string_schema();
  return CompletionRequest{
      .system = "You are a connectivity check. Reply with JSON only.",
      .prompt = "What is 2 + 3? Put just the number, as digits, in \"answer\".",
      .schema = std::make_shared<const nlohmann::json>(schema::object_schema({{"answer", answer}})),
      .timeout = std::chrono::seconds(90),
  };
}

}  // namespace

ConnectivityReport run_connectivity_test(const AiProvider& provider, const quor_core::Clock& clock,
                                         std::stop_token token) {
  const std::chrono::nanoseconds started = clock.monotonic_now();
  auto answer = structured::complete_structured(provider, connectivity_request(), std::move(token));
  const std::chrono::nanoseconds elapsed = clock.monotonic_now() - started;
  ConnectivityReport report;
  // A monotonic span that comes out negative is clamped to 0, so the unsigned cast cannot wrap to
  // a huge latency.
  report.latency_ms = static_cast<std::uint64_t>(std::max<std::int64_t>(
      0, std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count()));
  if (!answer) {
    report.problem = present_problem(answer.error());
    return report;
  }
  const auto member = answer->find("answer");
  // Only a string member counts. Surrounding white space is ignored, so " 5\n" passes, while "5.0"
  // or "five" are kept as the answer but leave ok false.
  if (member != answer->end() && member->is_string()) {
    report.answer = member->get<std::string>();
    report.ok = quor_core::utf8::trim_white_space(*report.answer) == "5";
  }
  return report;
}

}  // namespace ai
