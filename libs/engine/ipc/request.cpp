/*
 * Describes Request to the shared JSON record reader, so that read_request fills one from a single
 * line through that reader's presence and duplicate rules.
 */
#include "engine/ipc/request.h"

namespace engine::ipc {

namespace json = quor_core::json;

const json::RecordDescriptor& json_record(json::Tag<Request>) {
  // id and params are kDefaulted and read through api::read_json_value; method has no presence
  // given.
  static constexpr json::Field kFields[] = {
      json::field<&Request::id, &api::read_json_value>("id", json::Presence::kDefaulted),
      json::field<&Request::method>("method"),
      json::field<&Request::params, &api::read_json_value>("params", json::Presence::kDefaulted),
  };
  static constexpr json::RecordDescriptor kRecord{"struct Request", kFields};
  return kRecord;
}

std::expected<Request, json::JsonError> read_request(std::string_view text) {
  return json::read_text<Request>(text);
}

}  // namespace engine::ipc
