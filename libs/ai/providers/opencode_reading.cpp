#include "ai/providers/opencode_reading.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>

#include <nlohmann/json.hpp>

#include "ai/agent_json.h"
#include "ai/classify.h"
#include "ai/cli/json_member.h"
#include "quor-core/text/lower_case.h"
#include "quor-core/text/utf8.h"

namespace ai::providers {
namespace {

using cli::json_member;
using cli::string_member;
using nlohmann::json;

// The non-empty lines of `text`, each trimmed; a line feed ends a line.
std::vector<std::string_view> opencode_lines(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    const auto end = text.find('\n');
    const auto line = quor_core::utf8::trim_white_space(text.substr(0, end));
    if (!line.empty()) lines.push_back(line);
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return lines;
}

bool names_credential(std::string_view line) {
  const std::string lower = quor_core::to_lower_case(line);
  constexpr std::array<std::string_view, 4> kMarks = {"stored", "oauth", "api key", "env"};
  return std::ranges::any_of(kMarks, [&lower](auto mark) { return lower.contains(mark); });
}

bool is_error_event(const json& event) {
  const auto* type = string_member(event, "type");
  const auto* error = json_member(event, "error");
  return (type && *type == "error") || (error && !error->is_null());
}

std::string error_event_message(const json& event) {
  const json* error = json_member(event, "error");
  const json* data = error ? json_member(*error, "data") : nullptr;
  for (const std::string* found :
       {data ? string_member(*data, "message") : nullptr,
        error ? string_member(*error, "message") : nullptr,
        error && error->is_string() ? error->get_ptr<const std::string*>() : nullptr,
        string_member(event, "message")}) {
    if (found) return *found;
  }
  return "unknown error";
}

// The answer text an event carries, if any.
const std::string* event_piece(const json& event) {
  const json* part = json_member(event, "part");
  const std::string* piece = part ? string_member(*part, "text") : nullptr;
  if (piece == nullptr) {
    const auto* type = string_member(event, "type");
    if (type && (*type == "message" || *type == "text")) piece = string_member(event, "text");
  }
  const auto* part_type = part ? string_member(*part, "type") : nullptr;
  return part_type && *part_type != "text" ? nullptr : piece;
}

}  // namespace

std::optional<std::string> opencode_model_spec(const std::optional<std::string>& model,
                                               const std::optional<std::string>& effort) {
  if (!model) return std::nullopt;
  if (effort && !model->contains('#')) return *model + "#" + *effort;
  return model;
}

std::vector<std::string> opencode_arguments(bool standalone,
                                            const std::optional<std::string>& spec) {
  std::vector<std::string> args = {"run", "--format", "json"};
  if (standalone) args.emplace_back("--standalone");
  if (spec) args.insert(args.end(), {"--model", *spec});
  return args;
}

SignInStatus read_opencode_credentials(const RunOutput& output) {
  // The lines are views into the joined text, which must outlive them.
  const std::string text = output.stdout + "\n" + output.stderr;
  const auto lines = opencode_lines(text);
  const auto count = std::ranges::count_if(lines, names_credential);
  if (count == 0) {
    return SignInStatus{.detail = "Run `opencode auth login` to connect a model provider."};
  }
  return SignInStatus{.account = fmt::format("{} connected provider(s)", count), .signed_in = true};
}

std::vector<ModelInfo> read_opencode_models(std::string_view stdout_text) {
  std::vector<ModelInfo> models;
  for (auto line : opencode_lines(stdout_text)) {
    if (line.contains('/') && !line.contains(' ')) {
      models.push_back({.id = std::string(line), .label = std::string(line)});
    }
  }
  return models;
}

std::expected<Completion, AiError> read_opencode_events(RunOutput output) {
  std::string answer;
  bool event_seen = false;
  for (auto line : opencode_lines(output.stdout)) {
    const auto event = read_agent_json(line);
    if (!event) continue;
    if (is_error_event(*event)) {
      return std::unexpected(classify_failure(AiProviderId::OpenCode, output.code,
                                              error_event_message(*event), output.stderr));
    }
    event_seen = true;
    if (const auto* piece = event_piece(*event)) answer += *piece;
  }
  return Completion{.text = event_seen ? std::move(answer) : std::move(output.stdout)};
}

}  // namespace ai::providers
