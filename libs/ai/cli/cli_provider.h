#pragma once

// The frame shared by the providers that run a command-line agent (Claude
// Code, Codex, OpenCode): which copy of the program to run, running it with
// a clean environment, and the caches of its help text and its sign-in
// status. Each provider adds its status command, its arguments and its
// answer reader.
//
// The caches are guarded by their own mutexes, each held only to read or
// write its slot, never while a child runs and never two at once.
#include <chrono>
#include <expected>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

#include "ai/agent_env.h"
#include "ai/process_runner.h"
#include "ai/provider.h"

namespace ai::cli {

// What the settings give a command-line provider.
struct CliConfig {
  std::optional<std::filesystem::path> pinned_path{};  // the copy chosen in the settings
  std::optional<std::string> model{};                  // used when a request names none
  std::optional<std::string> effort{};                 // likewise
  bool allow_api_billing = false;
};

// What a provider runs with besides its settings; tests hand in their own.
struct CliHost {
  AgentEnv env{};  // our environment, captured when the provider is made
  std::shared_ptr<const ProcessRunner> runner{};
  // The most a run may print (both streams together), and the most an
  // answer file the agent writes may hold.
  std::size_t max_output_bytes = platform::kMaxProcessOutputBytes;

  // A snapshot of our environment and the real process runner.
  static CliHost system();
};

struct CliRunRequest {
  std::vector<std::string> args{};
  EnvPairs env_extra{};
  std::optional<std::string> stdin{};
  std::optional<std::filesystem::path> cwd{};
  std::chrono::nanoseconds timeout{};
};

class CliProvider : public AiProvider {
 public:
  AiProviderId id() const final { return id_; }
  // Every found copy, newest first with the pinned copy in front; the
  // newest becomes the copy this provider runs when nothing is pinned.
  std::vector<FoundInstallation> installations() const final;
  // Always asks the program again and refreshes the cached status.
  std::expected<SignInStatus, AiError> sign_in_status(std::stop_token token) const final;
  ConnectivityReport test(const quor_core::Clock& clock, std::stop_token token) const final;

 protected:
  CliProvider(AiProviderId id, CliConfig config, CliHost host);

  // The provider's own status command and its reading.
  virtual std::expected<SignInStatus, AiError> check_sign_in(std::stop_token token) const = 0;

  // Resolves the program and runs it; a finished process is an output
  // whatever its exit code. NotInstalled "no installation found" when no
  // copy can be found.
  std::expected<RunOutput, AiError> run(CliRunRequest request, std::stop_token token) const;
  // A short run: no input, no extra variables, our own folder, 20 seconds.
  std::expected<RunOutput, AiError> probe(std::vector<std::string> args,
                                          std::stop_token token) const;
  // Standard output, a line feed and standard error of the probe with
  // `args`, cached for the life of the provider once it is not blank; empty
  // when the probe fails. Stopping the job does not stop a help probe.
  std::string help_text(const std::vector<std::string>& args) const;
  // The last positive status, or the program's answer now.
  std::expected<SignInStatus, AiError> sign_in_cached(std::stop_token token) const;
  void forget_sign_in() const;

  // The first steps of every completion: the sign-in status through the
  // cache, then the refusal of unsigned and pay-per-use sign-ins.
  std::expected<void, AiError> ensure_signed_in(std::stop_token token) const;
  // The agent run of a completion; a run that does not exit with 0 makes
  // the next call check the sign-in again.
  std::expected<RunOutput, AiError> run_agent(CliRunRequest request, std::stop_token token) const;
  // The request's choice when it makes one, else the setting; an empty
  // choice means none.
  std::optional<std::string> chosen_model(const CompletionRequest& request) const;
  std::optional<std::string> chosen_effort(const CompletionRequest& request) const;

  const CliConfig& config() const { return config_; }
  std::size_t max_output_bytes() const { return host_.max_output_bytes; }

 private:
  std::expected<std::filesystem::path, AiError> resolve_program() const;

  AiProviderId id_;
  CliConfig config_;
  CliHost host_;
  mutable std::mutex help_mutex_;
  mutable std::map<std::string, std::string, std::less<>> help_cache_;
  mutable std::mutex sign_in_mutex_;
  mutable std::optional<SignInStatus> sign_in_;
  mutable std::mutex default_copy_mutex_;
  mutable std::optional<std::filesystem::path> default_copy_;
};

}  // namespace ai::cli
