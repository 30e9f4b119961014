#pragma once

// The private temporary folder of one agent run. The providers put the
// run's files inside it; it goes away with everything in it when the run
// ends, however it ends.
#include <expected>
#include <filesystem>
#include <utility>

#include "ai/error.h"
#include "ai/provider_id.h"

namespace ai {

class RunDir;

// A new folder "vantorium-ai-XXXXXX" (six random letters and digits, mode
// 0700) in the system's temporary folder. Failed "temp dir: {error}" for
// `provider` when it cannot be made.
std::expected<RunDir, AiError> make_run_dir(AiProviderId provider);

class RunDir {
 public:
  RunDir(RunDir&& other) noexcept : path_(std::exchange(other.path_, {})) {}
  RunDir& operator=(RunDir&&) = delete;
  RunDir(const RunDir&) = delete;
  RunDir& operator=(const RunDir&) = delete;
  // Removes the folder; a failure to remove it is ignored.
  ~RunDir();

  const std::filesystem::path& path() const { return path_; }

 private:
  friend std::expected<RunDir, AiError> make_run_dir(AiProviderId provider);
  explicit RunDir(std::filesystem::path path) : path_(std::move(path)) {}

  std::filesystem::path path_;
};

}  // namespace ai
