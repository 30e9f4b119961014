#pragma once

// Standard base64 (RFC 4648 alphabet, "=" padding, no line breaks).
#include <span>
#include <string>

namespace export_files {

// Appends the base64 of `bytes`. A long input may come in pieces whose
// sizes, all but the last, are multiples of 3: the pieces then read as one.
void append_base64(std::string& out, std::span<const unsigned char> bytes);

}  // namespace export_files
