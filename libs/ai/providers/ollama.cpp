#include "ai/providers/ollama.h"

#include <fmt/format.h>
#include <unistd.h>

#include <algorithm>

#include <nlohmann/json.hpp>

#include "ai/agent_json.h"
#include "ai/cli/json_member.h"
#include "ai/connectivity.h"
#include "ai/discovery.h"
#include "ai/problem.h"
#include "ai/schema/strip.h"
#include "netkit/status_text.h"
#include "netkit/url.h"
#include "platform/tcp_listeners.h"
#include "quor-core/text/ascii.h"

namespace ai::providers {
namespace {

using nlohmann::json;

constexpr std::chrono::seconds kOllamaGetTimeout{10};
// The model the "nothing downloaded" hint suggests pulling.
constexpr std::string_view kSuggestedOllamaModel = "qwen3:8b";

std::vector<std::string> ollama_efforts() {
  return {"low", "medium", "high"};
}

ModelInfo ollama_model_info(const std::string& name) {
  return ModelInfo{.id = name, .label = name, .efforts = ollama_efforts()};
}

AiError ollama_error(std::string_view detail, AiErrorKind kind) {
  return AiError(detail, AiProviderId::Ollama, kind);
}

AiError ollama_status_error(const ModelServerReply& reply) {
  return ollama_error(fmt::format("HTTP {}: {}", netkit::status_text(reply.status), reply.body),
                      AiErrorKind::Failed);
}

// Accounts below this one are the system's, made by the administrator (the
// Ollama installer runs its server as such an account); any user who logs
// in has one at or above it.
constexpr uid_t kFirstLoginUid = 1000;

bool trusted_server_owner(uid_t owner) {
  return owner == ::getuid() || owner < kFirstLoginUid;
}

// A server on the loopback address may be anyone's: every listener that a
// connection there could reach must be the user's or the system's. (The
// product's address is 127.0.0.1 itself, never a name to resolve.)
std::expected<void, AiError> check_server_owner(const std::string& base_address,
                                                const std::filesystem::path& socket_tables) {
  const auto parsed = netkit::parse_url(base_address);
  if (!parsed || parsed->host != "127.0.0.1") return {};
  const std::uint16_t port = parsed->port.value_or(80);
  const auto owners = platform::loopback_listener_owners(port, socket_tables);
  if (!owners) {
    return std::unexpected(
        ollama_error(fmt::format("cannot tell who runs the server on port {}: {}", port,
                                 owners.error().message()),
                     AiErrorKind::NotInstalled));
  }
  if (!std::ranges::all_of(*owners, trusted_server_owner)) {
    return std::unexpected(ollama_error(
        fmt::format("the server on port {} is run by another user of this computer, so "
                    "nothing is sent to it; start Ollama under your own account",
                    port),
        AiErrorKind::NotInstalled));
  }
  return {};
}

bool is_success(const ModelServerReply& reply) {
  return reply.status >= 200 && reply.status <= 299;
}

json chat_body(const CompletionRequest& request, const std::string& model,
               const std::optional<std::string>& effort) {
  json body = {
      {"format", request.schema ? schema::strip_schema_keywords(*request.schema) : json::object()},
      {"messages", json::array({{{"content", request.system}, {"role", "system"}},
                                {{"content", request.prompt}, {"role", "user"}}})},
      {"model", model},
      {"stream", false},
  };
  if (effort) body["think"] = *effort;
  return body;
}

}  // namespace

OllamaProvider::OllamaProvider(OllamaConfig config, netkit::HttpClient client)
    : config_(std::move(config)), client_(std::move(client)) {
  if (!config_.clock) config_.clock = std::make_shared<quor_core::SystemClock>();
}

std::string OllamaProvider::url(std::string_view path) const {
  std::string_view base = config_.base_address;
  while (base.ends_with('/')) base.remove_suffix(1);
  return fmt::format("{}{}", base, path);
}

std::expected<ModelServerReply, AiError> OllamaProvider::send(ModelServerRequest request) const {
  if (auto trusted = check_server_owner(config_.base_address, config_.socket_tables); !trusted) {
    return std::unexpected(std::move(trusted.error()));
  }
  return model_server_send(client_, *config_.clock, std::move(request));
}

std::expected<json, AiError> OllamaProvider::get_json(std::string_view path,
                                                      std::stop_token token) const {
  auto reply = send(ModelServerRequest{
      .request = netkit::HttpRequest(url(path)),
      .timeout = kOllamaGetTimeout,
      .token = std::move(token),
      .provider = AiProviderId::Ollama,
  });
  if (!reply) return std::unexpected(std::move(reply.error()));
  if (!is_success(*reply)) return std::unexpected(ollama_status_error(*reply));
  auto parsed = read_agent_json(reply->body);
  if (!parsed) {
    return std::unexpected(
        ollama_error(fmt::format("bad JSON: {}", parsed.error().message()), AiErrorKind::Failed));
  }
  return std::move(*parsed);
}

std::expected<std::string, AiError> OllamaProvider::server_version(std::stop_token token) const {
  auto version = get_json("/api/version", std::move(token));
  if (!version) return std::unexpected(std::move(version.error()));
  const std::string* version_text = cli::string_member(*version, "version");
  return version_text ? *version_text : "unknown";
}

std::vector<FoundInstallation> OllamaProvider::installations() const {
  // A token of its own: listing copies is never stopped from outside.
  const auto version = server_version(std::stop_token{});
  std::vector<FoundInstallation> found = discover_installations(config_.env, AiProviderId::Ollama);
  for (FoundInstallation& installation : found) {
    installation.version = version ? std::optional(*version) : std::nullopt;
  }
  return found;
}

std::expected<SignInStatus, AiError> OllamaProvider::sign_in_status(std::stop_token token) const {
  auto version = server_version(std::move(token));
  if (!version) return std::unexpected(std::move(version.error()));
  return SignInStatus{.account = fmt::format("local server {}", *version),
                      .detail = std::nullopt,
                      .signed_in = true,
                      .method = SignInMethod::LocalServer};
}

std::expected<std::vector<ModelInfo>, AiError> OllamaProvider::models(std::stop_token token) const {
  auto tags = get_json("/api/tags", std::move(token));
  if (!tags) return std::unexpected(std::move(tags.error()));
  std::vector<ModelInfo> models;
  const json* list = cli::json_member(*tags, "models");
  if (list == nullptr || !list->is_array()) return models;
  for (const json& entry : *list) {
    const std::string* name = cli::string_member(entry, "name");
    if (name == nullptr) name = cli::string_member(entry, "model");
    if (name != nullptr) models.push_back(ollama_model_info(*name));
  }
  return models;
}

std::vector<std::string> OllamaProvider::effort_levels(std::optional<std::string_view>) const {
  return ollama_efforts();
}

std::expected<std::string, AiError> OllamaProvider::chat_model(const CompletionRequest& request,
                                                               std::stop_token token) const {
  // An empty model names none: the server's first model is taken, not the
  // configured one.
  const std::optional<std::string>& chosen = request.model ? request.model : config_.model;
  if (chosen && !chosen->empty()) return *chosen;
  auto listed = models(std::move(token));
  if (!listed) return std::unexpected(std::move(listed.error()));
  if (listed->empty()) {
    return std::unexpected(ollama_error(
        fmt::format("no models downloaded yet; run `ollama pull {}`", kSuggestedOllamaModel),
        AiErrorKind::Failed));
  }
  return listed->front().id;
}

std::expected<Completion, AiError> OllamaProvider::complete(const CompletionRequest& request,
                                                            std::stop_token token) const {
  auto model = chat_model(request, token);
  if (!model) return std::unexpected(std::move(model.error()));
  const std::optional<std::string>& effort = request.effort ? request.effort : config_.effort;

  netkit::HttpRequest post(url("/api/chat"));
  post.method = netkit::HttpMethod::Post;
  post.headers.emplace_back("content-type", "application/json");
  post.body =
      chat_body(request, *model, effort).dump(-1, ' ', false, json::error_handler_t::replace);
  auto reply = send(ModelServerRequest{.request = std::move(post),
                                       .timeout = request.timeout,
                                       .token = std::move(token),
                                       .provider = AiProviderId::Ollama});
  if (!reply) return std::unexpected(std::move(reply.error()));
  if (!is_success(*reply)) {
    if (quor_core::ascii_lower(reply->body).find("not found") != std::string::npos) {
      return std::unexpected(
          ollama_error(fmt::format("model `{0}` is not downloaded; run `ollama pull {0}` ({1})",
                                   *model, reply->body),
                       AiErrorKind::Failed));
    }
    return std::unexpected(ollama_status_error(*reply));
  }
  const auto envelope = read_agent_json(reply->body);
  if (!envelope) {
    return std::unexpected(
        ollama_error(fmt::format("bad JSON envelope: {}", envelope.error().message()),
                     AiErrorKind::InvalidOutput));
  }
  if (const std::string* failure = cli::string_member(*envelope, "error")) {
    return std::unexpected(ollama_error(*failure, AiErrorKind::Failed));
  }
  const json* message = cli::json_member(*envelope, "message");
  const std::string* content = message ? cli::string_member(*message, "content") : nullptr;
  return Completion{.text = content ? *content : std::string(), .structured = nullptr};
}

ProviderReadiness OllamaProvider::resolve_installation(std::stop_token token) const {
  ProviderReadiness readiness{.installations = installations(), .provider = AiProviderId::Ollama};
  if (!readiness.installations.empty()) readiness.chosen = readiness.installations.front();
  auto status = sign_in_status(std::move(token));
  if (!status) {
    readiness.problem = present_problem(status.error());
    return readiness;
  }
  readiness.sign_in = std::move(*status);
  readiness.ready = true;
  return readiness;
}

ConnectivityReport OllamaProvider::test(const quor_core::Clock& clock,
                                        std::stop_token token) const {
  return run_connectivity_test(*this, clock, std::move(token));
}

}  // namespace ai::providers
