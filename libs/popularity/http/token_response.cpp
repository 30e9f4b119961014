#include "popularity/http/token_response.h"

#include "quor-core/json/record.h"

namespace popularity::http {

const quor_core::json::RecordDescriptor& json_record(quor_core::json::Tag<TokenResponse>) {
  namespace json = quor_core::json;
  static constexpr json::Field kFields[] = {
      json::field<&TokenResponse::access_token>("access_token"),
      json::field<&TokenResponse::expires_in>("expires_in"),
  };
  static constexpr json::RecordDescriptor kRecord{"struct TokenResponse", kFields};
  return kRecord;
}

std::optional<TokenResponse> read_token_response(std::string_view text) {
  auto response = quor_core::json::read_text<TokenResponse>(text);
  if (!response) return std::nullopt;
  return *std::move(response);
}

}  // namespace popularity::http
