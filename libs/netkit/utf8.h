#pragma once

// UTF-8 helpers for texts that come from outside (answer bodies, the
// environment).
#include <string>
#include <string_view>

namespace netkit {

bool is_utf8(std::string_view bytes);

// Decodes `bytes` as UTF-8, replacing each maximal ill-formed subsequence
// with U+FFFD, the way web clients read a body.
std::string utf8_lossy(std::string_view bytes);

// `text` without leading and trailing Unicode white space. `text` must be
// valid UTF-8.
std::string_view trim_unicode_whitespace(std::string_view text);

}  // namespace netkit
