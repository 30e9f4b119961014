#pragma once

// How a command call from the page reaches the program. The page posts
// {"cmd": name, "args": value} as JSON text; the layer refuses a call the
// permissions do not grant, arguments that are not an object and a name no
// handler takes, and hands everything else to the program's invoke
// handler, which replies later from any thread. A refusal is an error
// object like the program's, {"code", "message"}, with a code of the
// engine's list (engine::ErrorCode) and the layer's own text:
//   kUnknownCommand  "Command <name> not allowed by ACL" (not granted to
//                    the caller) and "Command <name> not found" (no handler)
//   kInvalidCall     "invalid command call" (no JSON object with a "cmd"
//                    text) and "invalid args for command <name>: the
//                    arguments must be an object"
#include <expected>
#include <functional>
#include <string>
#include <string_view>
#include <variant>

#include <nlohmann/json.hpp>

namespace webview {

// The codes of the layer's refusals.
inline constexpr std::string_view kUnknownCommand = "unknown_command";
inline constexpr std::string_view kInvalidCall = "invalid_input";

// Who calls: the window's label, and whether its page is the packaged page
// served by the application (never an outside address).
struct Caller {
  std::string window_label;
  bool local_page = false;
};

// A result the program wrote as compact JSON text already (a large
// record's writer): it reaches the page as it is, never parsed again.
struct ResultText {
  std::string text;
};
using PageResult = std::variant<nlohmann::json, ResultText>;

// What the page's promise settles with: the result, or the error object it
// is rejected with (the program's, or the layer's refusal).
using CommandOutcome = std::expected<PageResult, nlohmann::json>;
using Reply = std::move_only_function<void(CommandOutcome)>;

// A refusal of the layer: {"code": code, "message": text}.
nlohmann::json refusal(std::string_view code, std::string text);

// The text handed to the page: {"ok":result} or {"err":value}.
std::string settled_text(const CommandOutcome& outcome);

struct Invocation {
  std::string command;
  nlohmann::json args;  // always an object
  Reply reply;
};

// Whether `caller` may call `command`.
using Permission = std::function<bool(std::string_view command, const Caller& caller)>;

// Takes the invocation (moving its arguments and reply out) and returns
// true when it serves the command; returns false, touching nothing, when
// it does not know the name. Must not block.
using InvokeHandler = std::function<bool(Invocation& invocation)>;

// Checks one message of the page and hands it on; every refusal replies at
// once.
void route_page_call(std::string_view message, const Caller& caller, const Permission& permitted,
                     const InvokeHandler& handler, Reply reply);

}  // namespace webview
