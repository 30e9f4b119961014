#pragma once

// The reply of the "methods" helper: what a client may call.
#include <array>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

namespace engine::ipc {

// The helper methods, in the order the methods reply lists them.
inline constexpr std::array<std::string_view, 5> kHelperMethods = {"ping", "auth", "wait",
                                                                   "subscribe", "methods"};

// {"actions": the action tags in the order of the Action union of the API
// declaration text, "commands": the command method names, "helpers"}. The
// declaration text is built afresh for every call.
nlohmann::json methods_result();

}  // namespace engine::ipc
