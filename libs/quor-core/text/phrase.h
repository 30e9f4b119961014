#pragma once

// The one normal form of a search phrase or keyword label, from the user,
// a file or an AI answer, before it is compared or stored.
#include <string>
#include <string_view>

namespace quor_core {

// Every run of Unicode white space becomes one space, the ends are trimmed
// and the letters lower-cased (full Unicode mapping): "  Rain   SOUNDS "
// gives "rain sounds". Ill-formed UTF-8 reads as U+FFFD.
std::string normalize_phrase(std::string_view text);

}  // namespace quor_core
