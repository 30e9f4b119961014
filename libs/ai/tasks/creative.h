#pragma once

// The creative task: screenshot captions, the texts of an in-app event, or
// both, within the store's limits.
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "ai/prompt/context.h"
#include "ai/prompt/pack.h"
#include "ai/tasks/task_request.h"
#include "quor-core/vocab.h"

namespace ai::tasks {

// Character limits of the creative texts.
struct CreativeLimits {
  std::size_t caption = 0;
  std::size_t event_name = 0;
  std::size_t event_short = 0;
  std::size_t event_long = 0;
};

struct EventCopy {
  std::string name;
  std::string short_description;
  std::string long_description;

  friend bool operator==(const EventCopy&, const EventCopy&) = default;
};

struct CreativeCopy {
  std::vector<std::string> captions;
  EventCopy event;
  std::string rationale;

  friend bool operator==(const CreativeCopy&, const CreativeCopy&) = default;
};

// What is asked: a caption count of 0 means no captions.
struct CreativeWants {
  std::size_t captions = 0;
  bool event = false;
};

struct CreativeRequest {
  CreativeWants wants;
  std::string locale;
  std::string country;
  std::string listing;  // the listing text the job prepared
  std::vector<std::string> targets;
  std::optional<std::string> directions;
};

// The caption rule and the store's event rule, each only when asked for,
// one per line.
std::string render_creative_rules(const prompt::PromptPack& pack, quor_core::Store store,
                                  CreativeWants wants, const CreativeLimits& limits);

// Exactly the asked captions, the event when asked, and a rationale.
nlohmann::json creative_output_schema(CreativeWants wants, const CreativeLimits& limits);

TaskRequest creative_request(const prompt::PromptPack& pack, const prompt::PromptContext& context,
                             const CreativeRequest& request, const CreativeLimits& limits);

// The answer's texts trimmed; what was not asked for is left empty.
CreativeCopy trim_creative_answer(CreativeCopy answer, CreativeWants wants);

}  // namespace ai::tasks
