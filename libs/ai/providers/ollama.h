#pragma once

// The provider that asks a local Ollama model server over HTTP: its version
// doubles as the sign-in check, /api/tags lists the downloaded models and
// one non-streaming /api/chat call answers each request. Keeps nothing
// between calls; every operation asks the server afresh.
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "ai/agent_env.h"
#include "ai/provider.h"
#include "ai/providers/model_server.h"
#include "netkit/http_client.h"

namespace ai::providers {

struct OllamaConfig {
  // The server's address, "http://127.0.0.1:11434" in the product.
  std::string base_address;
  std::optional<std::string> model;   // used when a request names none
  std::optional<std::string> effort;  // used when a request names none
  AgentEnv env;                       // for finding the installed program
  // Where the kernel lists TCP sockets: a server on this computer's
  // loopback address is asked nothing unless the user (or the system)
  // runs it. Tests point it at tables of their own.
  std::filesystem::path socket_tables = "/proc/net";
  // Times each request's time-out; null: the system's clock.
  std::shared_ptr<const quor_core::Clock> clock = nullptr;
};

class OllamaProvider final : public AiProvider {
 public:
  OllamaProvider(OllamaConfig config, netkit::HttpClient client);

  AiProviderId id() const override { return AiProviderId::Ollama; }
  bool accepts_schema() const override { return true; }
  // Every installed copy, each carrying the running server's version.
  std::vector<FoundInstallation> installations() const override;
  // Signed in exactly when the server answers.
  std::expected<SignInStatus, AiError> sign_in_status(std::stop_token token) const override;
  std::expected<std::vector<ModelInfo>, AiError> models(std::stop_token token) const override;
  std::vector<std::string> effort_levels(std::optional<std::string_view> model) const override;
  std::expected<Completion, AiError> complete(const CompletionRequest& request,
                                              std::stop_token token) const override;
  // A running server is what counts: the status is asked even when no
  // installed copy was found.
  ProviderReadiness resolve_installation(std::stop_token token) const override;
  ConnectivityReport test(const quor_core::Clock& clock, std::stop_token token) const override;

 private:
  std::string url(std::string_view path) const;
  // model_server_send, once the server is known to be run by the user or
  // the system (NotInstalled when another user runs it).
  std::expected<ModelServerReply, AiError> send(ModelServerRequest request) const;
  std::expected<nlohmann::json, AiError> get_json(std::string_view path,
                                                  std::stop_token token) const;
  std::expected<std::string, AiError> server_version(std::stop_token token) const;
  std::expected<std::string, AiError> chat_model(const CompletionRequest& request,
                                                 std::stop_token token) const;

  OllamaConfig config_;
  netkit::HttpClient client_;
};

}  // namespace ai::providers
