#pragma once

// One request line of a bridge client: {"id", "method", "params"}, or the
// same three as an array in that order. Other keys ("jsonrpc" among them)
// are skipped unread; a key given twice is refused.
#include <expected>
#include <string>
#include <string_view>

#include "engine/api/json_value.h"
#include "quor-core/json/error.h"
#include "quor-core/json/record.h"

namespace engine::ipc {

struct Request {
  api::JsonValue id;  // null when absent; echoed in the reply
  std::string method;
  api::JsonValue params;  // null when absent
};

const quor_core::json::RecordDescriptor& json_record(quor_core::json::Tag<Request>);

// Exactly one request in `text` (white space around it allowed); errors
// carry their line and column.
std::expected<Request, quor_core::json::JsonError> read_request(std::string_view text);

}  // namespace engine::ipc
