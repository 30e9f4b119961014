#pragma once

// Checks a record's JSON against its declaration in the API declaration
// text. Every test of a record that the engine writes as JSON calls it:
//   EXPECT_TRUE(matches_declaration("Folder", folder_to_json(folder)));
#include <gtest/gtest.h>

#include <string_view>

#include <nlohmann/json_fwd.hpp>

namespace engine::api {

// Passes when `json` has the shape that `type` declares. `type` is a declared
// name ("Folder") or any type text of the declarations ("Array<Job>"). The
// JSON must hold exactly the declared keys (an optional one absent rather
// than null), null only where the type ends in " | null", and values of the
// declared kinds, nested records and union values included. The failure
// lists every mismatch with its JSON path.
::testing::AssertionResult matches_declaration(std::string_view type, const nlohmann::json& json);

}  // namespace engine::api
