#pragma once

// App Store answers of a fake store host laid out as the engine tests lay it
// out (search under "/search-service", lookups at the root, product pages
// under "/web"): search pages built from ordered app ids, and the lookup and
// product page of one sample app, Focus Timer by Calm Labs.
#include <string>
#include <string_view>
#include <vector>

namespace engine::testing {

inline constexpr std::string_view kAppStoreSearchPath =
    "/search-service/WebObjects/MZStore.woa/wa/search";
inline constexpr std::string_view kLookupPath = "/lookup";

// A search answer listing `ids` in order, each with a card whose rating
// count grows with its id's length, so markets compare.
std::string search_answer(const std::vector<std::string>& ids);

inline constexpr std::string_view kFocusTimerId = "571800810";
inline constexpr std::string_view kFocusTimerLink =
    "https://apps.apple.com/us/app/focus-timer/id571800810";
inline constexpr std::string_view kFocusTimerPagePath = "/web/us/app/id571800810";

// The lookup answer that finds Focus Timer.
std::string focus_timer_lookup();
// Its US product page with title and subtitle, and `description` when not
// empty.
std::string focus_timer_page(std::string_view description);

}  // namespace engine::testing
