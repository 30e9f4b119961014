#pragma once

// A bug report or an idea the user sends from the page ("feedback.send").
#include <optional>
#include <string>

#include "engine/api/action_enums.h"

namespace engine {

struct Feedback {
  api::FeedbackKind kind = api::FeedbackKind::Bug;
  std::string message;  // as typed, not trimmed
  std::optional<std::string> email;
  std::optional<std::string> screenshot;  // an image as a data URL
};

}  // namespace engine
