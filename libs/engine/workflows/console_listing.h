#pragma once

// What the project set-up takes from a developer console: whether a
// connected account can edit an app, and the app's current listings. The
// developer-console clients provide the reader; without it the set-up
// links no account and reads the public store.
#include <expected>
#include <memory>
#include <vector>

#include "engine/base/api_error.h"
#include "engine/core/engine.h"
#include "quor-core/metrics/listing.h"
#include "storage/repos/console_accounts.h"
#include "storage/repos/projects.h"

namespace engine::workflows {

class ConsoleListingReader {
 public:
  virtual ~ConsoleListingReader() = default;

  // Whether the account reaches the project's app: for Google Play one of
  // its package names is the app id (same bytes), for the App Store one of
  // its apps has that id. Fails when the account's client cannot be had;
  // an app list that fails is logged and counts as no.
  virtual std::expected<bool, ApiError> reaches_app(
      const storage::repos::ConsoleAccountRow& account,
      const storage::repos::Project& project) const = 0;

  // The app's current listings, one per locale. Fails when the account's
  // client cannot be had; a read that fails is logged and gives none, so
  // the public store serves instead.
  virtual std::expected<std::vector<quor_core::Listing>, ApiError> read_listings(
      const storage::repos::ConsoleAccountRow& account,
      const storage::repos::Project& project) const = 0;
};

// The engine's reader, or none while the program has no console clients.
std::shared_ptr<const ConsoleListingReader> console_listing_reader(const Engine& engine);

// Binds an own app's project that has no account yet to the first console
// account of its store, by id, that reaches the app. Any other project, or
// no account reaching the app, changes nothing. A client that cannot be
// had ends the search with its error.
std::expected<void, ApiError> link_console_account(const Engine& engine,
                                                   const storage::repos::Project& project,
                                                   const ConsoleListingReader& console);

}  // namespace engine::workflows
