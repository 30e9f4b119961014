/*
 * Turns what Claude Code prints into a sign-in status or a completion. read_claude_status reads
 * the status command's JSON and picks a sign-in method from its provider and auth method fields.
 * read_claude_envelope reads the JSON envelope of a run, taking the result text and any
 * structured_output object, and sends failures through classify_failure.
 */
#include "ai/providers/claude_reading.h"

#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "ai/agent_json.h"
#include "ai/classify.h"
#include "ai/cli/json_member.h"
#include "quor-core/text/lower_case.h"
#include "quor-core/text/utf8.h"

namespace ai::providers {
namespace {

using nlohmann::json;

using cli::string_member;

// False for a missing member or any non-boolean, so a string "true" does not count.
bool claude_is_true(const json& value, std::string_view name) {
  const auto* member = cli::json_member(value, name);
  return member && member->is_boolean() && member->get<bool>();
}

SignInMethod claude_method(const json& status) {
  const auto* api_provider = string_member(status, "apiProvider");
  // Any cloud other than the vendor's own service bills per use.
  if (api_provider && *api_provider != "firstParty") return SignInMethod::ApiKey;
  const auto* auth_method = string_member(status, "authMethod");
  // Lower-cased so the checks below ignore case; a missing field gives an empty text and so
  // Unknown.
  const std::string method = auth_method ? quor_core::to_lower_case(*auth_method) : "";
  // Checked before the subscription words, so for example "oauth_api" reads as ApiKey.
  if (method.contains("api")) return SignInMethod::ApiKey;
  if (method.contains("claude.ai") || method.contains("oauth") || method.contains("subscription"))
    return SignInMethod::Subscription;
  return SignInMethod::Unknown;
}

AiError claude_failure(const RunOutput& output, std::string_view answer_text) {
  auto error = classify_failure(AiProviderId::ClaudeCode, output.code, answer_text, output.stderr);
  // When the envelope gave no result text and the first pass found nothing more specific than
  // Failed, the raw standard output is classified instead, so its text can still pick a kind.
  if (answer_text.empty() && error.kind() == AiErrorKind::Failed) {
    return classify_failure(AiProviderId::ClaudeCode, output.code, output.stdout, output.stderr);
  }
  return error;
}

}  // namespace

SignInStatus read_claude_status(std::string_view stdout_text) {
  const auto text = quor_core::utf8::trim_white_space(stdout_text);
  // Checked before parsing: text that is not an object gives a usable signed-in status, while
  // broken JSON that starts with '{' gives a signed-out one.
  if (!text.starts_with('{')) {
    return SignInStatus{.detail = "this Claude Code version cannot report sign-in status",
                        .signed_in = true};
  }
  const auto status = read_agent_json(text);
  if (!status) return SignInStatus{.detail = "could not read `claude auth status` output"};
  if (!claude_is_true(*status, "loggedIn")) {
    return SignInStatus{.detail = "Run `claude auth login` to sign in."};
  }
  SignInStatus signed_in{.signed_in = true, .method = claude_method(*status)};
  if (const auto* email = string_member(*status, "email")) {
    const auto* plan = string_member(*status, "subscriptionType");
    // For example email a@b and plan pro give "a@b (pro)"; without an email no account is set,
    // even when a plan is given.
    signed_in.account = plan ? *email + " (" + *plan + ")" : *email;
  }
  return signed_in;
}

std::expected<Completion, AiError> read_claude_envelope(RunOutput output) {
  const bool exited_ok = output.code == 0;
  auto envelope = read_agent_json(quor_core::utf8::trim_white_space(output.stdout));
  if (!envelope) {
    // Output that is not JSON but came with exit code 0 is the answer as it stands, untrimmed.
    if (exited_ok) return Completion{.text = std::move(output.stdout)};
    return std::unexpected(
        classify_failure(AiProviderId::ClaudeCode, output.code, output.stdout, output.stderr));
  }
  const auto* result = string_member(*envelope, "result");
  std::string text = result ? *result : std::string();
  const auto* subtype = string_member(*envelope, "subtype");
  // All three must hold: is_error not true, exit code 0, and a subtype that is missing or
  // "success".
  const bool succeeded = !claude_is_true(*envelope, "is_error") && exited_ok &&
                         (subtype == nullptr || *subtype == "success");
  if (!succeeded) return std::unexpected(claude_failure(output, text));

  Completion completion{.text = std::move(text)};
  // Moved out: the envelope is dropped anyway.
  if (auto structured = envelope->find("structured_output");
      structured != envelope->end() && structured->is_object()) {
    completion.structured = std::make_shared<const json>(std::move(*structured));
  }
  return completion;
}

}  // namespace ai::providers
