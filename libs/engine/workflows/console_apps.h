#pragma once

// What the connected developer-console accounts reach: the apps of one
// store's accounts, the job that adds every untracked one as a project, and
// which App Store version a publish would go into.
#include <cstdint>
#include <expected>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/base/api_error.h"
#include "quor-core/vocab.h"

namespace engine {

class Engine;

namespace jobs {
class JobCtx;
}

namespace workflows {

struct ConsoleApp {
  std::string account_id;  // decimal
  quor_core::Store store = quor_core::Store::Apple;
  std::string id;  // App Store Connect app id, or the package name
  std::string name;
  std::string bundle_id;  // the package name again on Google Play
  bool released = false;  // a version is live in the store
  bool tracked = false;   // a project of the store has this app id
};

// The apps of the store's accounts, accounts by id, each account's apps in
// the console's order (Google Play: the stored package order). The console
// reads run one after another. An account whose client or app list fails
// fails the whole call; an App Store app whose app infos cannot be read is
// logged and counted as released; a Google Play package whose listing
// cannot be read is left out.
std::expected<std::vector<ConsoleApp>, ApiError> list_console_apps(const Engine& engine,
                                                                   quor_core::Store store,
                                                                   std::stop_token stop = {});

// [{accountId, store, id, name, bundleId, iconUrl: null, released, tracked}]
nlohmann::ordered_json console_apps_to_value(const std::vector<ConsoleApp>& apps);

// Adds every untracked app of the store's accounts as an own app, one
// progress step per app; an app tracked meanwhile (conflict) is skipped.
std::expected<void, ApiError> add_all_job(const jobs::JobCtx& ctx, quor_core::Store store);

struct NextVersion {
  std::optional<std::string> editable;  // the App Store version still editable
  std::string suggested;                // "" on Google Play
};

// Google Play projects answer {null, ""} without asking the console.
std::expected<NextVersion, ApiError> next_version(const Engine& engine, std::string_view project_id,
                                                  std::stop_token stop = {});

nlohmann::ordered_json to_value(const NextVersion& next);

}  // namespace workflows
}  // namespace engine
