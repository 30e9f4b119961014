#pragma once

// Which App Store version and app info may be edited, and version strings:
// dot-separated decimal numbers compared number by number.
#include <compare>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "console-apple/resources.h"

namespace console_apple {

// The numbers of a version string, trimmed of white space first; nothing
// when a piece is empty or not a plain unsigned number ("1..2", "1.2.",
// "1.2-beta", "-1", "").
std::optional<std::vector<std::uint64_t>> parse_version_parts(std::string_view text);

// Piece by piece, a missing piece counting as 0, so "1", "1.0" and "1.0.0"
// are equal; an unreadable string counts as "0".
std::strong_ordering compare_version_strings(std::string_view a, std::string_view b);

// The highest readable version string (the last of equal ones) with its
// last number raised by one, written without leading zeros; "1.0" when
// none reads or the last number cannot grow.
std::string suggest_next_version_string(std::span<const AppStoreVersion> versions);

// PREPARE_FOR_SUBMISSION, DEVELOPER_REJECTED, METADATA_REJECTED,
// INVALID_BINARY or REJECTED, exactly so written.
bool is_editable_version_state(const std::optional<std::string>& state);

// The editable version with the highest version string; of equal ones the
// later created date (compared as text), one without a date losing to one
// with. Platforms are not looked at.
const AppStoreVersion* find_editable_store_version(std::span<const AppStoreVersion> versions);

// The first app info in an editable state.
const AppInfo* find_editable_app_info(std::span<const AppInfo> infos);

}  // namespace console_apple
