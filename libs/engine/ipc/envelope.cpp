#include "engine/ipc/envelope.h"

#include <nlohmann/json.hpp>

namespace engine::ipc {
namespace {

std::string dump(const nlohmann::json& value) {
  return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::strict);
}

}  // namespace

RpcError RpcError::method_failed(ApiError error) {
  std::string message = error.message;
  return RpcError{kMethodFailed, std::move(message), std::move(error)};
}

std::string encode_response(const nlohmann::json& id,
                            const std::expected<nlohmann::json, RpcError>& outcome) {
  // Written by hand: nlohmann's objects would sort the envelope's keys.
  try {
    std::string out = R"({"jsonrpc":"2.0","id":)" + dump(id);
    if (outcome) {
      out += R"(,"result":)" + dump(*outcome);
    } else {
      const RpcError& error = outcome.error();
      out += R"(,"error":{"code":)" + std::to_string(error.code);
      out += R"(,"message":)" + dump(error.message);
      if (error.data) out += R"(,"data":)" + dump(to_json(*error.data));
      out += '}';
    }
    out += '}';
    return out;
  } catch (const nlohmann::json::exception&) {
    return "{}";
  }
}

std::string encode_response(const nlohmann::json& id, JsonText result) {
  try {
    const std::string head = R"({"jsonrpc":"2.0","id":)" + dump(id) + R"(,"result":)";
    // The envelope goes around the text in its own buffer: a board's reply
    // is tens of megabytes, and a second copy of it would double the
    // reply's memory. The closing brace and the line's feed fit too.
    std::string out = std::move(result.text);
    out.reserve(head.size() + out.size() + 2);
    out.insert(0, head);
    out += '}';
    return out;
  } catch (const nlohmann::json::exception&) {
    return "{}";
  }
}

std::string encode_line(const nlohmann::json& value) {
  try {
    return dump(value);
  } catch (const nlohmann::json::exception&) {
    return "{}";
  }
}

}  // namespace engine::ipc
