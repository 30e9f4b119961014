#include "engine/store/store_search.h"

#include <optional>
#include <string>
#include <utility>

#include "engine/core/store_clients.h"
#include "engine/store/store_app.h"
#include "engine/store/store_link.h"
#include "quor-core/text/ascii.h"
#include "quor-core/text/utf8.h"
#include "quor-core/try.h"
#include "storage/values.h"

namespace engine {
namespace {

using Apps = std::vector<quor_core::AppSummary>;

// The one app a link names, or nothing when `term` is no link or the store
// does not know the app (the caller then searches the text as a phrase).
std::expected<std::optional<quor_core::AppSummary>, ApiError> linked_app(
    const StoreClients& clients, quor_core::Store store, std::string_view term,
    const std::string& country) {
  auto link = parse_store_link(store, term);
  if (!link) return std::nullopt;
  auto app = clients.lookup_app(store, link->app_id, link->country.value_or(country));
  if (app) return *std::move(app);
  if (app.error().is(ErrorCode::NotFound)) return std::nullopt;
  return std::unexpected(std::move(app).error());
}

std::expected<Apps, ApiError> search_phrase(const StoreClients& clients, quor_core::Store store,
                                            std::string_view term, const std::string& country,
                                            std::stop_token stop) {
  if (store == quor_core::Store::Google) {
    auto apps = clients.google.search(term, storage::trimmed_ascii_lower(country), "en", stop);
    if (!apps) return std::unexpected(play_store_error_to_api_error(std::move(apps).error()));
    return *std::move(apps);
  }
  auto apps = clients.apple.search(term, country, kStoreSearchLimit);
  if (!apps) return std::unexpected(apple_store_error_to_api_error(std::move(apps).error()));
  return *std::move(apps);
}

}  // namespace

std::expected<Apps, ApiError> search_store(const Engine& engine, quor_core::Store store,
                                           std::string_view term, std::string_view country,
                                           std::stop_token stop) {
  const StoreClients& clients = engine.store_clients();
  const std::string_view trimmed = quor_core::utf8::trim_white_space(term);
  const std::string lowered = quor_core::ascii_lower(country);

  Apps apps;
  if (auto app = TRY(linked_app(clients, store, trimmed, lowered))) {
    apps.push_back(*std::move(app));
  } else {
    apps = TRY(search_phrase(clients, store, trimmed, lowered, stop));
  }
  if (apps.size() > kStoreSearchLimit) apps.resize(kStoreSearchLimit);
  for (quor_core::AppSummary& app : apps) app = from_store_app(std::move(app));
  return apps;
}

}  // namespace engine
