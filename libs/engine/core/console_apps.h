#pragma once

// The apps the connected developer-console accounts of one store reach: the
// page's list and the job that adds every untracked one as a project read
// them alike.
#include <expected>
#include <stop_token>
#include <string>
#include <vector>

#include "engine/api/consoles.h"
#include "engine/base/api_error.h"
#include "quor-core/vocab.h"

namespace engine {

class Engine;

using api::ConsoleApp;

// The apps of the store's accounts, accounts by id, each account's apps in
// the console's order (Google Play: the stored package order). The console
// reads run one after another. An account whose client or app list fails
// fails the whole call; an App Store app whose app infos cannot be read is
// logged and counted as released; a Google Play package whose listing
// cannot be read is left out.
std::expected<std::vector<ConsoleApp>, ApiError> list_console_apps(const Engine& engine,
                                                                   quor_core::Store store,
                                                                   std::stop_token stop = {});

}  // namespace engine
