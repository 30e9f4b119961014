/*
 * Keeps one listing row per project and locale, which map_listing_row reads in the column order of
 * kSelectListings. upsert_listing writes with INSERT ... ON CONFLICT on (project_id, locale) and
 * then reads the row back through get_listing, so the caller gets exactly what was stored.
 */
#include "storage/repos/listings.h"

#include "quor-core/try.h"
#include "storage/own/sql_access.h"
#include "storage/sql_text.h"
#include "storage/values.h"

namespace storage::repos {
namespace {

// map_listing_row reads these columns by index, from 0 for project_id to 9 for fetched_at.
constexpr std::string_view kSelectListings =
    "SELECT project_id, locale, title, subtitle, keywords, short_description, description, "
    "promotional_text, source, fetched_at FROM listings";

}  // namespace

std::expected<ListingRow, StorageError> map_listing_row(const Row& row) {
  ListingRow l;
  l.project_id = TRY(row.get<std::int64_t>(0));
  l.listing.locale = TRY(row.get<std::string>(1));
  l.listing.title = TRY(row.get<std::optional<std::string>>(2));
  l.listing.subtitle = TRY(row.get<std::optional<std::string>>(3));
  l.listing.keywords = TRY(row.get<std::optional<std::string>>(4));
  l.listing.short_description = TRY(row.get<std::optional<std::string>>(5));
  l.listing.description = TRY(row.get<std::optional<std::string>>(6));
  l.listing.promotional_text = TRY(row.get<std::optional<std::string>>(7));
  l.source = TRY(row.get<ListingSource>(8));
  l.fetched_at = TRY(row.get<quor_core::TimePoint>(9));
  return l;
}

std::expected<std::optional<ListingRow>, StorageError> get_listing(Connection& conn,
                                                                   std::int64_t project_id,
                                                                   std::string_view locale) {
  // A missing row gives an empty optional, not an error.
  return sql_of(conn).query_one(sql_text(kSelectListings, "WHERE project_id = ?1 AND locale = ?2"),
                                map_listing_row, project_id, locale);
}

std::expected<std::vector<ListingRow>, StorageError> list_listings(Connection& conn,
                                                                   std::int64_t project_id) {
  static const std::string sql = sql_text(kSelectListings, "WHERE project_id = ?1 ORDER BY locale");
  auto stmt = TRY(sql_of(conn).prepare_cached(sql));
  return stmt.query_all(map_listing_row, project_id);
}

std::expected<ListingRow, StorageError> upsert_listing(Connection& conn, std::int64_t project_id,
                                                       const quor_core::Listing& listing,
                                                       ListingSource source,
                                                       quor_core::TimePoint fetched_at) {
  // required_text trims the locale and rejects an empty one. The trimmed locale is used both for
  // the write and for the reread, so " en " is stored and read back as "en".
  const std::string locale = TRY(required_text("listing locale", listing.locale));
  // On conflict, every text field plus source and fetched_at is taken from the new values,
  // including NULL for absent fields. The upsert therefore replaces the whole listing instead of
  // merging into it. The key columns stay as they were.
  TRY(sql_of(conn).execute(
      "INSERT INTO listings (project_id, locale, title, subtitle, keywords, short_description, "
      "description, promotional_text, source, fetched_at) "
      "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10) ON CONFLICT (project_id, locale) DO UPDATE "
      "SET title = excluded.title, subtitle = excluded.subtitle, keywords = excluded.keywords, "
      "short_description = excluded.short_description, description = excluded.description, "
      "promotional_text = excluded.promotional_text, source = excluded.source, "
      "fetched_at = excluded.fetched_at",
      project_id, locale, listing.title, listing.subtitle, listing.keywords,
      listing.short_description, listing.description, listing.promotional_text, source,
      fetched_at));
  // If the reread finds no row, that becomes NotFound "listing" keyed by the locale.
  return found_or_not_found(TRY(get_listing(conn, project_id, locale)), "listing", locale);
}

}  // namespace storage::repos
