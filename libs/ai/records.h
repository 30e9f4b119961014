#pragma once

// The status records of the AiProvider interface: sign-in, models, found
// installations, readiness and the connectivity report.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ai/problem.h"
#include "ai/provider_id.h"

namespace ai {

enum class SignInMethod : std::uint8_t {
  Subscription = 0,
  ApiKey = 1,       // a pay-per-use key
  LocalServer = 2,  // a local model server answered; no account involved
  Unknown = 3,
};

struct SignInStatus {
  std::optional<std::string> account{};  // who or what is signed in, as reported
  std::optional<std::string> detail{};   // typically how to sign in when not signed in
  bool signed_in = false;
  SignInMethod method = SignInMethod::Unknown;

  friend bool operator==(const SignInStatus&, const SignInStatus&) = default;
};

struct ModelInfo {
  std::string id{};     // what goes into CompletionRequest::model
  std::string label{};  // what the user sees
  std::vector<std::string> efforts{};

  friend bool operator==(const ModelInfo&, const ModelInfo&) = default;
};

// How the folder of an installation was found.
enum class AiInstallSource : std::uint8_t {
  Path,        // a folder of the PATH
  CommonDir,   // a fixed installer folder (npm, bun, volta, nvm, the agent's own)
  DesktopApp,  // inside a desktop application's folder
};

// "path", "common_dir", "desktop_app".
std::string_view to_text(AiInstallSource source);

struct FoundInstallation {
  std::filesystem::path path{};          // as built from folder and file name, not resolved
  std::optional<std::string> version{};  // filled by the version probe
  AiInstallSource source = AiInstallSource::Path;

  friend bool operator==(const FoundInstallation&, const FoundInstallation&) = default;
};

struct ProviderReadiness {
  std::vector<FoundInstallation> installations{};
  std::optional<FoundInstallation> chosen{};  // the first installation
  std::optional<SignInStatus> sign_in{};
  std::optional<PresentedProblem> problem{};  // why the provider is not ready
  bool ready = false;                         // exactly when there is no problem
  AiProviderId provider = AiProviderId::ClaudeCode;

  friend bool operator==(const ProviderReadiness&, const ProviderReadiness&) = default;
};

struct ConnectivityReport {
  std::optional<std::string> answer{};
  std::optional<PresentedProblem> problem{};
  std::uint64_t latency_ms = 0;
  bool ok = false;

  friend bool operator==(const ConnectivityReport&, const ConnectivityReport&) = default;
};

}  // namespace ai
