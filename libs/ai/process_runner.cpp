/*
 * Adapts platform::run_process to the ProcessRunner interface. The RunSpec is moved into a
 * platform ProcessSpec, and the child runs under the spec's time-out, stop token and output cap. A
 * platform failure becomes an AiError of matching kind, while a finished run becomes a RunOutput
 * whose bytes are decoded leniently as UTF-8.
 */
#include "ai/process_runner.h"

#include <fmt/format.h>

#include "platform/process_run.h"
#include "quor-core/text/utf8.h"

namespace ai {
namespace {

// Only a missing program counts as NotInstalled and only the time-out as TimedOut; start and I/O
// failures and an outgrown cap are Failed.
AiError run_error(const platform::ProcessError& error, const RunSpec& spec) {
  using platform::ProcessFailure;
  switch (error.failure) {
    case ProcessFailure::NotFound:
      return AiError(fmt::format("{} not found", spec.program.string()), std::nullopt,
                     AiErrorKind::NotInstalled);
    case ProcessFailure::StartFailed:
      return AiError("failed to start: " + error.os.message(), std::nullopt, AiErrorKind::Failed);
    case ProcessFailure::Io:
      return AiError("process I/O error: " + error.os.message(), std::nullopt, AiErrorKind::Failed);
    case ProcessFailure::OutputTooLarge:
      return AiError(fmt::format("output larger than {} bytes", spec.max_output_bytes),
                     std::nullopt, AiErrorKind::Failed);
    case ProcessFailure::TimedOut:
      // The seconds are whole and truncated: a 90500 ms time-out reads "no answer within 90s".
      return AiError(
          fmt::format("no answer within {}s",
                      std::chrono::duration_cast<std::chrono::seconds>(spec.timeout).count()),
          std::nullopt, AiErrorKind::TimedOut);
    case ProcessFailure::Cancelled:
      break;
  }
  // Cancelled falls through to here, as would any failure value not named above.
  return AiError("cancelled", std::nullopt, AiErrorKind::Cancelled);
}

}  // namespace

std::expected<RunOutput, AiError> SystemProcessRunner::run(RunSpec spec,
                                                           std::stop_token stop) const {
  platform::ProcessSpec process{.program = spec.program,
                                .args = std::move(spec.args),
                                .env = std::move(spec.env),
                                .cwd = std::move(spec.cwd),
                                .stdin_text = std::move(spec.stdin)};
  auto exit = platform::run_process(process, spec.timeout, std::move(stop), spec.max_output_bytes);
  // run_error reads only program, timeout and max_output_bytes, none of which were moved out of
  // spec.
  if (!exit) return std::unexpected(run_error(exit.error(), spec));
  return RunOutput{.stdout = quor_core::utf8::to_lossy(std::move(exit->stdout_bytes)),
                   .stderr = quor_core::utf8::to_lossy(std::move(exit->stderr_bytes)),
                   .code = exit->code};
}

}  // namespace ai
