#pragma once

// A bug report or an idea the user sends from the page ("feedback.send").
#include <cstdint>
#include <optional>
#include <string>

namespace engine {

enum class FeedbackKind : std::uint8_t { Bug, Idea };

struct Feedback {
  FeedbackKind kind = FeedbackKind::Bug;
  std::string message;  // as typed, not trimmed
  std::optional<std::string> email;
  std::optional<std::string> screenshot;  // an image as a data URL
};

}  // namespace engine
