#pragma once

// Helpers of the platform tests.
#include <filesystem>

namespace platform::testing {

// The permission bits of the entry at `path` (not following a link).
unsigned mode_of(const std::filesystem::path& path);

}  // namespace platform::testing
