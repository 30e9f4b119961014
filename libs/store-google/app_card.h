#pragma once

// Cards read from Play data: the full app array of a details page (or of a
// search page's primary card), and the short items of a search page's
// lists.
#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "quor-core/app_summary.h"
#include "quor-core/json/document.h"
#include "store-google/page_data_error.h"

namespace store_google {

// What one details page (or one app array) tells about an app.
struct PlayAppDetails {
  quor_core::AppSummary card;                    // store google; subtitle = short_description
  std::optional<std::string> short_description;  // plain text
  std::optional<std::string> description;        // plain text

  friend bool operator==(const PlayAppDetails&, const PlayAppDetails&) = default;
};

// The store link of a package on the Play web host.
std::string play_store_url(std::string_view package);

// The package an app array names: A[77][0], else the package of the Play
// link at A[41][0][2].
std::optional<std::string> package_of_app(quor_core::json::ValueRef app);

// The details of an app array; its package is package_of_app, else
// `fallback_package`. Fails with MissingField (title, details) when the
// array has no name.
std::expected<PlayAppDetails, PageDataError> parse_app_card(quor_core::json::ValueRef app,
                                                            std::string_view fallback_package);

// The card of one item of a search page's list; nothing when the item has
// no well-formed package or no name.
std::optional<quor_core::AppSummary> parse_list_item_card(quor_core::json::ValueRef item);

}  // namespace store_google
