#pragma once

// What the field tables of the action records share.
#include <string_view>

#include "quor-core/json/record.h"

namespace engine::api {

// An optional field of an action or of a record it carries: none when the
// key is absent or the value null, and the array form may end before it.
// (json::field alone would make a std::optional member's element compulsory
// in the array form, which only "folderId" of "project.move" is.)
template <auto Member>
constexpr quor_core::json::Field optional_field(std::string_view key) {
  return quor_core::json::field<Member>(key, quor_core::json::Presence::kDefaulted);
}

}  // namespace engine::api
