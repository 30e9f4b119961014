#pragma once

// Fake agent programs: shell scripts with an absolute "#!/bin/sh" line, so
// they run under any PATH, even an empty one.
#include <filesystem>
#include <string_view>

namespace ai::testing {

// Writes `body` after the "#!/bin/sh" line to `path` (making its folders)
// and makes it executable. Returns `path`.
std::filesystem::path write_fake_agent(const std::filesystem::path& path, std::string_view body);

}  // namespace ai::testing
