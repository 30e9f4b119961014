#include "engine/workflows/system.h"

#include "quor-core/text/utf8.h"

namespace engine::workflows {

std::expected<void, ApiError> check_updates(const Engine& engine, std::stop_token stop) {
  UpdateStatus status = TRY(engine.host().check_updates(stop));
  engine.events().send(std::move(status));
  return {};
}

std::expected<void, ApiError> install_update(const Engine& engine, std::stop_token stop) {
  return engine.host().install_update(stop);
}

std::expected<void, ApiError> send_feedback(const Engine& engine, Feedback feedback,
                                            std::stop_token stop) {
  if (quor_core::utf8::trim_white_space(feedback.message).empty()) {
    return std::unexpected(ApiError::invalid_input("write a message first"));
  }
  return engine.host().send_feedback(std::move(feedback), stop);
}

}  // namespace engine::workflows
