#pragma once

// The reply envelope of the bridge: one JSON-RPC 2.0 response per request,
// written compact on one line with its keys in the fixed order jsonrpc, id,
// result | error, and an error's in the order code, message, data.
#include <cstdint>
#include <expected>
#include <optional>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "engine/base/api_error.h"
#include "engine/base/json_text.h"

namespace engine::ipc {

// The only codes the bridge uses.
inline constexpr std::int64_t kParseError = -32700;       // a line that is no request
inline constexpr std::int64_t kRequestTooLarge = -32600;  // a line over the limit
inline constexpr std::int64_t kMethodFailed = -32000;     // any failure of a method

struct RpcError {
  // kMethodFailed with the error's message, and the error itself as data.
  static RpcError method_failed(ApiError error);

  std::int64_t code = 0;
  std::string message;
  std::optional<ApiError> data;
};

// The response to the request with `id` (null when the line could not be
// read as a request); "{}" should the value not be writable (a text that
// is not UTF-8).
std::string encode_response(const nlohmann::json& id,
                            const std::expected<nlohmann::json, RpcError>& outcome);

// The text's buffer becomes the line's; a writer that leaves room for the
// envelope (kEnvelopeRoom) spares the text a copy.
std::string encode_response(const nlohmann::json& id, JsonText result);

// Compact JSON on one line: control characters are escaped, so no line
// feed can reach the stream but the writer's own; "{}" should the value
// not be writable.
std::string encode_line(const nlohmann::json& value);

}  // namespace engine::ipc
