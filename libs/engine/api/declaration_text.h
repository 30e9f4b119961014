#pragma once

// The API's records, unions and event map in TypeScript declaration syntax:
// the parts of the API declaration (commands/api_declaration.h) that need
// no command table.
#include <span>
#include <string>
#include <string_view>

#include "engine/api/declaration.h"

namespace engine::api {

// The generated-file comment, the shared vocabulary and every declared
// record and union, in order, ended by a blank line.
std::string records_declaration_text();

// "export type EventMap = {...};": each event channel with its payload.
std::string_view event_map_text();

// "export type Name = <body>;" and a line feed.
std::string declaration_text(const Declaration& declaration);

// The part between " = " and ";" of `declaration_text`.
std::string declaration_body(const Declaration& declaration);

// The doc block of a field: "/**", one " *<line>" per line, " */", each
// ended by a line feed. `lines` keep their leading blank and are not empty.
std::string doc_comment_block(std::span<const std::string_view> lines);

}  // namespace engine::api
