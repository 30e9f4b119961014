#pragma once

// A folder only its owner may enter: the data folder holds every project,
// brief and draft, and nobody else on the computer is to read or replace
// them.
#include <expected>
#include <filesystem>

#include "platform/os_error.h"

namespace platform {

// Creates `folder` with mode 0700 whatever the umask (missing parents as
// the umask has them). An existing folder of ours that others may read,
// enter or write is tightened to 0700; one that is no folder fails with
// ENOTDIR.
std::expected<void, OsError> make_private_folder(const std::filesystem::path& folder);

}  // namespace platform
