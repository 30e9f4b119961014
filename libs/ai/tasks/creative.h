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
#include "ai/tasks/answer_reading.h"
#include "ai/tasks/task_request.h"
#include "quor-core/vocab.h"

namespace ai::tasks {

// How many captions a store takes and the character limits of the texts
// (characters are code points, counted after trimming).
struct CreativeLimits {
  std::size_t captions = 0;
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

// App Store: 10 captions of 60, event 30, 50 and 120; Google Play: 8 of
// 60, event 80, 80 and 500.
CreativeLimits creative_limits(quor_core::Store store);

// Read from an object or an array of the three members in order; a missing
// member is empty, rationale may not be null.
const quor_core::json::RecordDescriptor& json_record(quor_core::json::Tag<EventCopy>);
const quor_core::json::RecordDescriptor& json_record(quor_core::json::Tag<CreativeCopy>);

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

// The answer with its problems: a wrong caption count, empty or long
// captions, empty or long event texts; nothing is checked of a part not
// asked for.
CheckedAnswer<CreativeCopy> decode_creative_copy(const nlohmann::json& answer,
                                                 AiProviderId provider, CreativeWants wants,
                                                 const CreativeLimits& limits);

// The whole task: the request, one domain repair, the answer trimmed.
std::expected<CreativeCopy, AiError> write_creative_copy(const AiRunner& runner,
                                                         const AiCallScope& scope,
                                                         const prompt::PromptContext& context,
                                                         const CreativeRequest& request);

// The answer's texts trimmed; what was not asked for is left empty.
CreativeCopy trim_creative_answer(CreativeCopy answer, CreativeWants wants);

}  // namespace ai::tasks
