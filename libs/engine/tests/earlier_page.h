#pragma once

// A search page from an earlier day, stored in a data folder before a
// program opens it, so that its first rank check has a rank to compare
// with and can raise a rank alert.
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace engine::testing {

// Stores the App Store page of `phrase` in `country` checked `days_back`
// days ago, listing the app ids `ids` in order, in the database of
// `data_dir` (created and migrated when new). Fails the test when it cannot.
void store_earlier_page(const std::filesystem::path& data_dir, std::string_view country,
                        std::string_view phrase, const std::vector<std::string>& ids,
                        int days_back);

}  // namespace engine::testing
