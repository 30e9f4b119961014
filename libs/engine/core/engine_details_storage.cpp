/*
 * Adapts the Google Play client's details cache to the app_cache repository tables. The
 * conversions map CachedDetails and CachedText to repository rows tagged Store::Google and back
 * again. Each public method holds the connection's lock for one repository call through locked.
 * Read failures become empty results through rows_or_warn, while write failures are only logged.
 */
#include "engine/core/engine_details_storage.h"

#include "quor-core/log.h"
#include "storage/repos/app_cache.h"

namespace engine {
namespace repos = storage::repos;
using store_google::CachedDetails;
using store_google::CachedText;

namespace {

constexpr std::string_view kDetailsLogTarget = "engine::details_store";

using quor_core::Store;

// Aggregate initialization is positional, so the order here must follow AppCacheEntry's field
// declarations; the store is always Google.
repos::AppCacheEntry entry_row(const CachedDetails& d) {
  return repos::AppCacheEntry{Store::Google, d.package,      d.developer, d.icon_url,  d.genre,
                              d.rating,      d.rating_count, d.installs,  d.fetched_at};
}

repos::AppCacheText text_row(const CachedText& t) {
  return repos::AppCacheText{Store::Google, t.package,           t.language,
                             t.name,        t.short_description, t.fetched_at};
}

// Takes the row by value so its strings can be moved out. CachedDetails takes installs first,
// unlike the row's order.
CachedDetails details_of(repos::AppCacheEntry row) {
  return CachedDetails{row.installs,
                       std::move(row.app_id),
                       std::move(row.developer),
                       std::move(row.icon_url),
                       std::move(row.genre),
                       row.rating,
                       row.rating_count,
                       row.fetched_at};
}

CachedText text_of(repos::AppCacheText row) {
  return CachedText{std::move(row.app_id), std::move(row.language), std::move(row.name),
                    std::move(row.short_description), row.fetched_at};
}

// One repository call under the connection's lock; a poisoned lock is the
// call's failure.
template <typename Call>
auto locked(const storage::SharedConnection& db, Call call)
    -> decltype(call(std::declval<storage::Connection&>())) {
  // The lock object lives until the function returns, so it covers the whole repository call.
  auto lock = db.lock();
  if (!lock) return std::unexpected(std::move(lock).error());
  return call(**lock);
}

// The converted rows of a read, or nothing and a warning when it failed.
template <typename Row, typename Convert>
auto rows_or_warn(std::expected<std::vector<Row>, storage::StorageError> rows, Convert convert,
                  std::string_view message) {
  // The element type is whatever the converter returns, so the same helper serves both details and
  // texts.
  std::vector<decltype(convert(std::declval<Row>()))> out;
  // An empty vector means every requested package is missing, the same as having no cached row for
  // any of them.
  if (!rows) {
    quor_core::log::warn(kDetailsLogTarget, message, {{"error", rows.error().message()}});
    return out;
  }
  for (Row& row : *rows) out.push_back(convert(std::move(row)));
  return out;
}

}  // namespace

std::vector<CachedDetails> EngineDetailsStorage::read(std::span<const std::string> packages,
                                                      quor_core::TimePoint cutoff) {
  auto rows = locked(db_, [&](storage::Connection& conn) {
    return repos::read_app_cache_entries(conn, Store::Google, packages, cutoff);
  });
  return rows_or_warn(std::move(rows), details_of, "app cache read failed");
}

std::vector<CachedText> EngineDetailsStorage::read_text(std::span<const std::string> packages,
                                                        std::string_view language,
                                                        quor_core::TimePoint cutoff) {
  auto rows = locked(db_, [&](storage::Connection& conn) {
    return repos::read_app_cache_texts(conn, Store::Google, packages, language, cutoff);
  });
  return rows_or_warn(std::move(rows), text_of, "app cache text read failed");
}

void EngineDetailsStorage::write(const CachedDetails& details, const CachedText& text) {
  const repos::AppCacheEntry entry = entry_row(details);
  const repos::AppCacheText text_entry = text_row(text);
  auto written = locked(db_, [&](storage::Connection& conn) {
    return repos::store_app_cache_entries(conn, entry, text_entry);
  });
  // Both rows went into one repository call, so only the package is logged as the key of the
  // failed write.
  if (!written) {
    quor_core::log::warn(kDetailsLogTarget, "app cache write failed",
                         {{"package", details.package}, {"error", written.error().message()}});
  }
}

}  // namespace engine
