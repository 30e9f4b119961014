/*
 * Parses a page's command call, checks it against the permission and passes it to the handler,
 * answering every failure through the Reply with a {code, message} refusal. settled_text
 * serialises a finished outcome into the {"ok":…} or {"err":…} text that goes back to the page.
 */
#include "webview/page_call.h"

#include <fmt/format.h>

namespace webview {
namespace {

void refuse(Reply& reply, std::string_view code, std::string text) {
  reply(std::unexpected(refusal(code, std::move(text))));
}

}  // namespace

nlohmann::json refusal(std::string_view code, std::string text) {
  return {{"code", code}, {"message", std::move(text)}};
}

std::string settled_text(const CommandOutcome& outcome) {
  if (!outcome) return nlohmann::json{{"err", outcome.error()}}.dump();
  // ResultText already holds JSON text, which is spliced in without being parsed, e.g. "[1,2]"
  // becomes {"ok":[1,2]}; the 7 reserved bytes are the six of {"ok": plus the closing brace.
  if (const auto* text = std::get_if<ResultText>(&*outcome)) {
    std::string settled;
    settled.reserve(text->text.size() + 7);
    settled += R"({"ok":)";
    settled += text->text;
    settled += '}';
    return settled;
  }
  return nlohmann::json{{"ok", std::get<nlohmann::json>(*outcome)}}.dump();
}

void route_page_call(std::string_view message, const Caller& caller, const Permission& permitted,
                     const InvokeHandler& handler, Reply reply) {
  // With exceptions off, malformed JSON parses to a discarded value, which is not an object and is
  // refused as an invalid call.
  auto call = nlohmann::json::parse(message, nullptr, /*allow_exceptions=*/false);
  if (!call.is_object() || !call.contains("cmd") || !call["cmd"].is_string()) {
    return refuse(reply, kInvalidCall, "invalid command call");
  }
  // Missing args default to an empty object, while present args are kept as they are and checked
  // below.
  Invocation invocation{.command = call["cmd"].get<std::string>(),
                        .args = call.value("args", nlohmann::json::object()),
                        .reply = std::move(reply)};
  const std::string& name = invocation.command;
  // Permission is checked before the shape of the args, so a command that is not allowed is
  // refused the same way whatever its args are.
  if (!permitted(name, caller)) {
    return refuse(invocation.reply, kUnknownCommand,
                  fmt::format("Command {} not allowed by ACL", name));
  }
  if (!invocation.args.is_object()) {
    return refuse(
        invocation.reply, kInvalidCall,
        fmt::format("invalid args for command {}: the arguments must be an object", name));
  }
  // A false return means no such command; a true return leaves the answer to the handler.
  if (!handler(invocation)) {
    refuse(invocation.reply, kUnknownCommand, fmt::format("Command {} not found", name));
  }
}

}  // namespace webview
