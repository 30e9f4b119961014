#pragma once

// Runs an agent program as a child process for the AI layer. Callers reach
// it only through ProcessRunner, so the providers and the version probes can
// be tested with a substitute. The runner never judges the output or the
// exit code: a run that ends on its own is a RunOutput, whatever its code.
#include <chrono>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

#include "ai/error.h"
#include "platform/process_run.h"
#include "platform/process_spec.h"

namespace ai {

struct RunSpec {
  std::filesystem::path program{};
  std::vector<std::string> args{};
  // The child's complete environment (child_env builds it); nothing of ours
  // is inherited.
  platform::EnvPairs env{};
  std::optional<std::filesystem::path> cwd{};  // absent: our own folder
  std::optional<std::string> stdin{};          // absent: the null device
  std::chrono::nanoseconds timeout{};
  // Both output streams together; a child that prints more is killed.
  std::size_t max_output_bytes = platform::kMaxProcessOutputBytes;
};

struct RunOutput {
  std::string stdout{};  // UTF-8, ill-formed bytes read as U+FFFD
  std::string stderr{};
  std::optional<std::int32_t> code{};  // absent when a signal ended the child

  friend bool operator==(const RunOutput&, const RunOutput&) = default;
};

class ProcessRunner {
 public:
  virtual ~ProcessRunner() = default;
  // Blocks until the child ends, the time-out passes, `stop` fires or the
  // output outgrows its cap; in the last three cases the child (and whatever
  // it started) is killed first. Errors carry no provider: NotInstalled
  // "{program} not found", Failed "failed to start: ...", "process I/O
  // error: ..." or "output larger than {max_output_bytes} bytes", TimedOut
  // "no answer within {whole seconds}s", Cancelled "cancelled".
  virtual std::expected<RunOutput, AiError> run(RunSpec spec, std::stop_token stop) const = 0;
};

// The real runner: posix_spawn, pipes, a pidfd and poll. Holds no state.
class SystemProcessRunner final : public ProcessRunner {
 public:
  std::expected<RunOutput, AiError> run(RunSpec spec, std::stop_token stop) const override;
};

}  // namespace ai
