#pragma once

// Finding apps in a public store for the add-app dialog and for agents:
// what the user typed is tried as a link to one app first, then searched
// as a phrase.
#include <cstddef>
#include <expected>
#include <stop_token>
#include <string_view>
#include <vector>

#include "engine/base/api_error.h"
#include "engine/core/engine.h"
#include "quor-core/app_summary.h"
#include "quor-core/vocab.h"

namespace engine {

inline constexpr std::size_t kStoreSearchLimit = 10;

// At most kStoreSearchLimit cards in the store's order, icon and store URLs
// passed through sanitize_icon_url. A `term` that is a store link gives the
// linked app, looked up in the link's country when it names one; a link to
// an app the store no longer has is searched as a phrase. No results is an
// empty list. Store failures come back as the store clients map them.
std::expected<std::vector<quor_core::AppSummary>, ApiError> search_store(const Engine& engine,
                                                                         quor_core::Store store,
                                                                         std::string_view term,
                                                                         std::string_view country,
                                                                         std::stop_token stop = {});

}  // namespace engine
