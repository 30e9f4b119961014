#pragma once

// The API declaration text: the whole contract of the command interface in
// TypeScript declaration syntax (records, unions, the action union, and the
// command and event maps). The front end compiles against it and the
// bridge's `methods` reply reads the action tags out of it.
#include <span>
#include <string>
#include <string_view>

#include "engine/api/declaration.h"

namespace engine::api {

// The whole text. Built anew on every call; every call yields the same bytes.
std::string api_declaration_text();

// "export type Name = <body>;" and a line feed.
std::string declaration_text(const Declaration& declaration);

// The part between " = " and ";" of `declaration_text`.
std::string declaration_body(const Declaration& declaration);

// The doc block of a field: "/**", one " *<line>" per line, " */", each
// ended by a line feed. `lines` keep their leading blank and are not empty.
std::string doc_comment_block(std::span<const std::string_view> lines);

}  // namespace engine::api
