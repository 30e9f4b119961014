#pragma once

#include <cstdint>
#include <string>

namespace netkit {

// "404 Not Found": the code and its standard reason phrase, or
// "<unknown status code>" in place of the phrase for a code without one.
std::string status_text(std::uint16_t status);

}  // namespace netkit
