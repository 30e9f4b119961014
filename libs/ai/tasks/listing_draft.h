#pragma once

// The short texts of one listing as a model writes them, and the stored
// listing made from them.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "quor-core/json/record.h"
#include "quor-core/metrics/listing.h"
#include "quor-core/vocab.h"

namespace ai::tasks {

// A field the answer leaves out is "". Only the store's fields are asked for.
struct ListingDraft {
  std::string title;
  std::string subtitle;           // App Store
  std::string keywords;           // App Store, comma-separated
  std::string short_description;  // Google Play

  friend bool operator==(const ListingDraft&, const ListingDraft&) = default;
};

const quor_core::json::RecordDescriptor& json_record(quor_core::json::Tag<ListingDraft>);

// The caller's problems with a draft as a listing of the store; none when
// it is acceptable. The optimizer lints it as a listing of the run's locale.
using DraftCheck = std::function<std::vector<std::string>(quor_core::Store, const ListingDraft&)>;

// Field reader of a draft inside an answer.
std::expected<ListingDraft, quor_core::json::JsonError> read_listing_draft(
    quor_core::json::Source& source);

// The store's fields of the draft, trimmed; a blank field is left absent.
quor_core::Listing build_locale_listing(std::string_view locale, quor_core::Store store,
                                        const ListingDraft& draft);

// The store's short fields of a draft in normal form, joined by "|": two
// drafts with one key say the same thing.
std::string draft_identity_key(const ListingDraft& draft, quor_core::Store store);

}  // namespace ai::tasks
