/*
 * Builds a fake command-line AI program on a temporary host and puts a ready answer for each task
 * beside it. The program's run script finds the task by a property found only in that task's
 * schema within its arguments, reads its input, then prints the matching answer file. Each answer
 * file is named "<program>.<task>.json" and holds a success envelope with the answer under
 * structured_output. maker() hands out the real provider for the ClaudeCode id bound to this host,
 * and scripted providers for every other id; environment() gives a PATH holding only the program's
 * folder, and a HOME. refuse() and answer_again() swap a task's answer for an error envelope and
 * back, keeping the original under ".kept".
 */
#include "libs/engine/tests/fake_claude.h"

#include <fmt/format.h>

#include <fstream>
#include <memory>

#include <nlohmann/json.hpp>

#include "ai/providers/claude_code.h"
#include "engine/ai/ai_runner.h"
#include "libs/engine/tests/scripted_ai_provider.h"

namespace engine::testing {
namespace {

using nlohmann::json;

// Picks the answer file by a property only that task's schema has; reads
// the prompt first so the caller's write never meets a closed pipe.
constexpr std::string_view kFakeClaudeRun = R"(case "$*" in
  *'"option_index"'*) answer=assistant ;;
  *'"captions"'*) answer=creative ;;
  *'"recommended"'*) answer=compose ;;
  *'"sets"'*) answer=candidates ;;
  *'"notes"'*) answer=locale_listing ;;
  *'"promotional_text"'*) answer=copy ;;
  *'"from_listing"'*) answer=suggestions ;;
  *'"tagline"'*) answer=brainstorm ;;
  *'"phrases"'*) answer=scout ;;
  *'"items"'*) answer=localization ;;
  *'"answer"'*) answer=connectivity ;;
  *) echo '2.1.0 (Claude Code)'; exit 0 ;;
esac
/bin/cat > /dev/null
/bin/cat "$0.$answer.json")";

// Every phrase gets the same reason.
json fake_ideas(const std::vector<std::string>& phrases) {
  json ideas = json::array();
  for (const std::string& phrase : phrases) {
    ideas.push_back({{"phrase", phrase}, {"reason", "people search for it"}});
  }
  return ideas;
}

// Maps the three fixed labels, plus every suggested and brainstormed phrase, to the market "de",
// each with its german() phrase.
json fake_localization() {
  std::vector<std::string> labels = {"sleep", "white noise", "sleep sounds"};
  for (const auto* list : {&FakeClaude::suggested_ideas(), &FakeClaude::brainstormed_phrases()}) {
    labels.insert(labels.end(), list->begin(), list->end());
  }
  json items = json::array();
  for (const std::string& label : labels) {
    items.push_back({{"keyword", label}, {"country", "de"}, {"phrase", FakeClaude::german(label)}});
  }
  return {{"items", items}};
}

// Overwrites the file with a success envelope: is_error false, an empty result, and the answer
// under structured_output.
void write_envelope(const std::filesystem::path& path, const json& answer) {
  std::ofstream(path) << json{
      {"type", "result"},
      {"subtype", "success"},
      {"is_error", false},
      {"result", ""},
      {"structured_output",
       answer}}.dump();
}

}  // namespace

// Built once as a function-local static, so the reference returned stays valid for the whole run,
// and every caller sees the same list.
const std::vector<std::string>& FakeClaude::suggested_ideas() {
  static const std::vector<std::string> ideas = {"rain sounds", "sleep timer",
                                                 "white noise machine"};
  return ideas;
}

const std::vector<std::string>& FakeClaude::brainstormed_phrases() {
  static const std::vector<std::string> phrases = {
      "sleep sounds", "ocean waves", "deep sleep",     "calm music",      "fall asleep fast",
      "nap timer",    "fan noise",   "brown noise",    "sleep aid",       "relaxing sounds",
      "night sounds", "baby sleep",  "meditation app", "forest ambience", "thunderstorm sounds"};
  return phrases;
}

const std::vector<std::string>& FakeClaude::creative_captions() {
  static const std::vector<std::string> captions = {"Fall asleep faster", "Sounds for every night",
                                                    "Rain sounds on a timer", "Mix your own calm",
                                                    "Wake up rested"};
  return captions;
}

const std::vector<std::string>& FakeClaude::scouted_phrases() {
  static const std::vector<std::string> phrases = {"rain sounds", "ocean noise"};
  return phrases;
}

const std::vector<std::string>& FakeClaude::option_titles() {
  static const std::vector<std::string> titles = {"Calm Sleep Sounds", "Deep Sleep Timer",
                                                  "Night Sleep Music"};
  return titles;
}

// For example, "sleep" gives "sleep auf deutsch".
std::string FakeClaude::german(std::string_view label) {
  return fmt::format("{} auf deutsch", label);
}

// The status and help scripts echo fixed text; run is the case script, which picks the answer file
// by the schema.
FakeClaude::FakeClaude()
    : program_(
          host_.install(ai::AiProviderId::ClaudeCode,
                        {.status = R"(echo '{"loggedIn":true,"authMethod":"claude.ai"}')",
                         .help = "echo '--print --tools <t> --json-schema <s> --disallowedTools'",
                         .run = std::string(kFakeClaudeRun)})) {
  // The HOME folder that environment() points at.
  std::filesystem::create_directories(host_.dir() / "home");
  // The run script takes this answer when the schema has "from_listing".
  write_envelope(answer_file("suggestions"), {{"from_listing", fake_ideas({"sleep"})},
                                              {"ideas", fake_ideas(suggested_ideas())}});
  write_envelope(answer_file("brainstorm"), {{"title", kBrainstormTitle},
                                             {"tagline", kBrainstormTagline},
                                             {"phrases", fake_ideas(brainstormed_phrases())}});
  write_envelope(answer_file("localization"), fake_localization());
  // The single action fills every field; the ones add_keywords does not use are empty, or -1 for
  // option_index.
  write_envelope(answer_file("assistant"), {{"reply", kAssistantReply},
                                            {"actions",
                                             {{{"type", "add_keywords"},
                                               {"keywords", {kAssistantKeyword}},
                                               {"from", ""},
                                               {"to", ""},
                                               {"phrases", json::array()},
                                               {"countries", json::array()},
                                               {"option_index", -1},
                                               {"field", ""},
                                               {"value", ""}}}}});
  write_envelope(answer_file("creative"), {{"captions", creative_captions()},
                                           {"event",
                                            {{"name", kEventName},
                                             {"short_description", "Seven calm nights"},
                                             {"long_description", "Sleep better in a week."}}},
                                           {"rationale", "Benefit first."}});
  // The listing optimizer's tasks for an App Store listing.
  write_envelope(answer_file("scout"), {{"phrases", fake_ideas(FakeClaude::scouted_phrases())}});
  // One option for each title; the options differ only in their title.
  json options = json::array();
  for (const std::string& title : FakeClaude::option_titles()) {
    options.push_back(
        {{"draft",
          {{"title", title}, {"subtitle", "Rain and ocean noise"}, {"keywords", "nap,rest,relax"}}},
         {"target_phrases", {"sleep"}},
         {"summary", "built around sleep"}});
  }
  // A recommended value of 0 points at the first option.
  write_envelope(answer_file("compose"),
                 {{"options", options}, {"recommended", 0}, {"rationale", "calm first"}});
  // The run script takes this answer when the schema has "sets".
  write_envelope(answer_file("candidates"),
                 {{"sets", {{{"source", "sleep"}, {"candidates", {"schlaf", "einschlafen"}}}}}});
  write_envelope(answer_file("locale_listing"), {{"draft",
                                                  {{"title", FakeClaude::kLocaleTitle},
                                                   {"subtitle", "Regen und Meer"},
                                                   {"keywords", "nacht,entspannung"}}},
                                                 {"notes", ""}});
  write_envelope(answer_file("copy"), {{"description", FakeClaude::kDescription},
                                       {"promotional_text", "Calm sounds every night."},
                                       {"rationale", "short and calm"}});
  // The connectivity test that "Check again" runs.
  write_envelope(answer_file("connectivity"), {{"answer", "5"}});
}

// PATH holds only the fake program's folder.
std::vector<std::string> FakeClaude::environment() const {
  return {"PATH=" + program_.parent_path().string(), "HOME=" + (host_.dir() / "home").string()};
}

AiProviderMaker FakeClaude::maker() const {
  return [host = host_.host()](
             ai::AiProviderId id,
             const settings::Settings& settings) -> std::shared_ptr<const ai::AiProvider> {
    if (id != ai::AiProviderId::ClaudeCode) return std::make_shared<ScriptedAiProvider>(id);
    return std::make_shared<const ai::providers::ClaudeCodeProvider>(provider_config(id, settings),
                                                                     host);
  };
}

std::vector<std::string> FakeClaude::calls() const {
  return ai::testing::fake_cli_calls(program_);
}

// The path has the form "<program>.<task>.json", which is the same path the script reads as
// "$0.$answer.json".
std::filesystem::path FakeClaude::answer_file(std::string_view task) const {
  return fmt::format("{}.{}.json", program_.string(), task);
}

// The task's own answer waits beside it; the error takes its place.
void FakeClaude::refuse(std::string_view task, std::string_view result) const {
  const std::filesystem::path answer = answer_file(task);
  std::filesystem::path kept = answer;
  kept += ".kept";
  // Only the first refusal moves the real answer aside. Later ones find ".kept" already there and
  // overwrite just the error, so the original survives any number of refusals.
  if (!std::filesystem::exists(kept)) std::filesystem::rename(answer, kept);
  // The envelope still says success, but is_error is true and result carries the given text.
  std::ofstream(answer) << json{
      {"type", "result"},
      {"subtype", "success"},
      {"is_error", true},
      {"result", result}}.dump();
}

void FakeClaude::answer_again(std::string_view task) const {
  const std::filesystem::path answer = answer_file(task);
  std::filesystem::path kept = answer;
  kept += ".kept";
  // This does nothing if the task was never refused; after a restore, the next refuse() keeps the
  // answer aside again.
  if (std::filesystem::exists(kept)) std::filesystem::rename(kept, answer);
}

}  // namespace engine::testing
