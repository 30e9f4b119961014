/*
 * Starts the engine runtime for a host tool by copying the host options into the runtime's config
 * and plugging in host services. Publish and agent-request confirmations are answered as the
 * options say, and every other service passes straight to the engine's default host. The keyring
 * option picks Secret Service storage or in-memory secrets. The start fails unless the bridge is
 * up, and endpoint_line then gives the bridge's socket and token-file paths as one JSON line.
 */
#include "tools/engine-host/host.h"

#include <nlohmann/json.hpp>

#include <condition_variable>
#include <mutex>

#include "engine/core/default_host.h"
#include "platform/memory_secret_storage.h"
#include "platform/secret_service_storage.h"
#include "quor-core/env.h"

namespace engine_host {
namespace {

// The engine's default host, but answering an agent's publish as told.
class AnsweringHost final : public engine::HostServices {
 public:
  explicit AnsweringHost(PublishAnswerMode mode) : mode_(mode) {}

  engine::UpdateStatus update_status() override { return base_.update_status(); }
  std::expected<engine::UpdateStatus, engine::ApiError> check_updates(
      std::stop_token stop) override {
    return base_.check_updates(std::move(stop));
  }
  std::expected<void, engine::ApiError> install_update(std::stop_token stop) override {
    return base_.install_update(std::move(stop));
  }
  std::expected<void, engine::ApiError> send_feedback(engine::Feedback feedback,
                                                      std::stop_token stop) override {
    return base_.send_feedback(std::move(feedback), std::move(stop));
  }
  void notify(std::string_view title, std::string_view body) override { base_.notify(title, body); }
  std::expected<void, engine::ApiError> send_alert_email(const engine::AlertEmailRequest& request,
                                                         std::stop_token stop) override {
    return base_.send_alert_email(request, std::move(stop));
  }
  // The summary is never read, so every publish gets the same answer.
  engine::PublishAnswer confirm_publish(const engine::PublishSummary& summary,
                                        std::stop_token stop) override {
    (void)summary;
    return answer(std::move(stop));
  }
  // An agent's update or feedback is answered as its publish is.
  engine::PublishAnswer confirm_agent_request(const engine::AgentRequestQuestion&,
                                              std::stop_token stop) override {
    return answer(std::move(stop));
  }

 private:
  // Approve and Refuse answer at once, while None blocks until the stop token fires.
  engine::PublishAnswer answer(std::stop_token stop) const {
    switch (mode_) {
      case PublishAnswerMode::Approve:
        return engine::PublishAnswer::Approved;
      case PublishAnswerMode::Refuse:
        return engine::PublishAnswer::Refused;
      case PublishAnswerMode::None:
        break;
    }
    // Nobody answers: wait until the engine withdraws the question.
    std::mutex mutex;
    std::condition_variable_any withdrawn;
    std::unique_lock lock(mutex);
    // The predicate is always false, so only the stop token ends the wait; the local mutex and
    // condition variable exist just to block on it.
    withdrawn.wait(lock, stop, [] { return false; });
    return engine::PublishAnswer::TimedOut;
  }

  const PublishAnswerMode mode_;
  // Held by value; every service except the two confirmations forwards to it.
  engine::DefaultHost base_;
};

}  // namespace

std::expected<std::unique_ptr<engine::Runtime>, std::string> start_host(
    const HostOptions& options) {
  engine::RuntimeOptions runtime_options;
  runtime_options.config.data_dir = options.data_dir;
  runtime_options.config.store_endpoints = options.store_endpoints;
  runtime_options.config.throttle_pause_scale = options.throttle_pause_scale;
  runtime_options.config.apple_ads_endpoints = options.apple_ads_endpoints;
  runtime_options.config.google_ads_endpoints = options.google_ads_endpoints;
  // The files an agent may import lie in the user's home folder.
  if (auto home = quor_core::utf8_env("HOME")) runtime_options.config.home_dir = *home;
  runtime_options.config.console_endpoints = options.console_endpoints;
  runtime_options.config.slack_base_url = options.slack_base_url;
  // When unset, the config keeps its own default timeout.
  if (options.publish_confirm_timeout) {
    runtime_options.config.publish_confirm_timeout = *options.publish_confirm_timeout;
  }
  runtime_options.overrides.host = std::make_shared<AnsweringHost>(options.publish_answer);
  runtime_options.http = store_http::PacedHttpConfig::from_env();
  // This is applied after from_env, so the option's scale replaces whatever the environment gave.
  runtime_options.http.limiter.interval_scale = options.pace_scale;
  if (options.keyring) {
    runtime_options.secrets = std::make_shared<platform::SecretServiceStorage>();
  } else {
    runtime_options.secrets = std::make_shared<platform::MemorySecretStorage>();
  }
  auto runtime = engine::Runtime::start(std::move(runtime_options));
  // A failed start reports only the runtime error's message text.
  if (!runtime) return std::unexpected(runtime.error().message());
  // The bridge is the host's one way in.
  if (const auto& bridge = (*runtime)->bridge(); !bridge) {
    // A runtime without a bridge counts as a failure, and the runtime is destroyed on this return.
    return std::unexpected("cannot start the bridge: " + bridge.error().message);
  }
  return *std::move(runtime);
}

std::string endpoint_line(const engine::ipc::BridgeHandle& bridge) {
  // A compact dump without a newline; nlohmann orders object keys, so "socket" comes before
  // "tokenFile".
  const nlohmann::json line = {{"socket", bridge.socket_path().string()},
                               {"tokenFile", bridge.token_file().string()}};
  return line.dump();
}

}  // namespace engine_host
