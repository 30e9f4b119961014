#pragma once

// The last known store listing text of a project per locale. Locales are
// compared exactly: en-US and en-us are two rows.
#include <array>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "quor-core/metrics/listing.h"
#include "quor-core/time.h"
#include "storage/connection.h"
#include "storage/enum_column.h"
#include "storage/error.h"
#include "storage/row.h"

namespace storage::repos {

// Where the text was read: the developer console or the public store page.
enum class ListingSource : std::uint8_t { Console, Public };

// One stored listing: the texts of a project's locale and where and when
// they were read.
struct ListingRow {
  std::int64_t project_id = 0;
  quor_core::Listing listing;
  ListingSource source = ListingSource::Public;
  quor_core::TimePoint fetched_at;
};

std::expected<ListingRow, StorageError> map_listing_row(const Row& row);

// The locale is used as given.
std::expected<std::optional<ListingRow>, StorageError> get_listing(Connection& conn,
                                                                   std::int64_t project_id,
                                                                   std::string_view locale);
// In byte order of the locale.
std::expected<std::vector<ListingRow>, StorageError> list_listings(Connection& conn,
                                                                   std::int64_t project_id);
// Stores the listing under its trimmed locale, replacing every text (an
// absent one clears the stored one). Texts are stored as given.
std::expected<ListingRow, StorageError> upsert_listing(Connection& conn, std::int64_t project_id,
                                                       const quor_core::Listing& listing,
                                                       ListingSource source,
                                                       quor_core::TimePoint fetched_at);

}  // namespace storage::repos

namespace storage {

template <>
struct EnumColumn<repos::ListingSource>
    : NamedEnum<EnumColumn<repos::ListingSource>, repos::ListingSource> {
  static constexpr std::string_view kName = "ListingSource";
  static constexpr std::array<std::string_view, 2> kTexts = {"console", "public"};
};

}  // namespace storage
