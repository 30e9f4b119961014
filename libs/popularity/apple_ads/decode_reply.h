#pragma once

// An Apple Ads API reply body read as the record the caller expects.
#include <expected>
#include <string_view>

#include "popularity/error.h"
#include "quor-core/json/record.h"

namespace popularity::apple_ads {

template <typename Record>
std::expected<Record, PopularityError> decode_reply(std::string_view body) {
  auto record = quor_core::json::read_text<Record>(body);
  if (!record) {
    return std::unexpected(
        PopularityError::UnexpectedResponse{"Apple Ads response: " + record.error().message()});
  }
  return *std::move(record);
}

}  // namespace popularity::apple_ads
