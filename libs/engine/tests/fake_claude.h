#pragma once

// A fake Claude Code program for whole-program tests of the AI jobs. It
// sits alone on a private PATH with a home of its own, reports itself
// signed in with a subscription, and answers each task by the answer
// schema it is handed: keyword suggestions, a niche brainstorm or keyword
// localisation into German ("de"), the listing optimizer's scouting,
// options, German candidates and listing and long copy, an assistant turn,
// creative texts and the connectivity test of "Check again". No real agent
// is ever found.
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/ai_providers.h"
#include "libs/ai/tests/fake_cli_host.h"

namespace engine::testing {

class FakeClaude {
 public:
  // The ideas of its suggestions (the listing phrase it names is "sleep").
  static const std::vector<std::string>& suggested_ideas();
  // The niche brainstorm: a title, a tagline of at most 30 characters and
  // 15 phrases.
  static constexpr std::string_view kBrainstormTitle = "Dream Tide";
  static constexpr std::string_view kBrainstormTagline = "Calm sounds for deep sleep";
  static const std::vector<std::string>& brainstormed_phrases();
  // The assistant's answer: this reply, proposing to add one keyword.
  static constexpr std::string_view kAssistantReply = "Track lullaby music: people look for it.";
  static constexpr std::string_view kAssistantKeyword = "lullaby music";
  // The creative answer: exactly these five captions (so ask for five, as
  // the studio's "Write with AI" does for a new draft), an event of that
  // name and a rationale.
  static const std::vector<std::string>& creative_captions();
  static constexpr std::string_view kEventName = "Calm Week";
  // The listing optimizer: the phrases it scouts, the titles of the three
  // options it composes (the first recommended), the title of every
  // localised listing and the description of the long copy.
  static const std::vector<std::string>& scouted_phrases();
  static const std::vector<std::string>& option_titles();
  static constexpr std::string_view kLocaleTitle = "Schlaf Ruhe";
  static constexpr std::string_view kDescription =
      "Fall asleep faster with calm rain and ocean sounds. Set a timer, dim the screen and let "
      "the night settle in. Every sound plays offline, mixes with the others and fades out "
      "gently, so nothing wakes you once you drift off into a good sleep.";
  // The German phrase it gives any label it knows: the ones above, "sleep",
  // "white noise" and "sleep sounds".
  static std::string german(std::string_view label);

  FakeClaude();

  // "PATH=…" and "HOME=…" for a program that should find only this agent.
  std::vector<std::string> environment() const;
  // Claude Code runs this program; the other providers answer nothing.
  AiProviderMaker maker() const;
  // Its calls, one line each (the first line of the arguments).
  std::vector<std::string> calls() const;

  // From now on the task named `task` ("compose", "copy", ...) ends as an
  // agent error whose words are `result`, until answer_again(task).
  void refuse(std::string_view task, std::string_view result) const;
  void answer_again(std::string_view task) const;

 private:
  std::filesystem::path answer_file(std::string_view task) const;

  ai::testing::FakeCliHost host_;
  std::filesystem::path program_;
};

}  // namespace engine::testing
