#pragma once

// Filling a project from its store: the app's card into the project row and
// the listing texts, per locale, into its listings. The most authoritative
// source that answers wins: the developer console (own apps bound to an
// account), then the public store page, then a listing built from the card.
#include <expected>

#include "engine/base/api_error.h"
#include "engine/core/engine.h"
#include "engine/workflows/console_listing.h"
#include "storage/repos/projects.h"

namespace engine::workflows {

// A project without a store app is left as it is. A failed lookup is
// logged and the listing still read; the set-up fails only when neither
// the lookup nor the public page answers, when the console client cannot
// be had, or when a write fails. `console` may be null: no console read.
std::expected<void, ApiError> setup_project(const Engine& engine,
                                            const storage::repos::Project& project,
                                            const ConsoleListingReader* console);

}  // namespace engine::workflows
