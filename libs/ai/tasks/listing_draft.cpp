/*
 * Reads a model's listing draft and turns it into store data. Every draft member defaults to ""
 * when absent. build_locale_listing keeps only the store's fields, as trimmed optional texts.
 * draft_identity_key builds a normalized key that compares drafts by those same fields.
 */
#include "ai/tasks/listing_draft.h"

#include <optional>

#include "ai/tasks/answer_reading.h"
#include "quor-core/text/phrase.h"
#include "quor-core/text/utf8.h"

namespace ai::tasks {

namespace json = quor_core::json;

namespace {

// Blank or white-space-only text becomes nullopt, so the listing leaves that field unset rather
// than storing "".
std::optional<std::string> present_trimmed(const std::string& text) {
  const std::string_view trimmed = quor_core::utf8::trim_white_space(text);
  if (trimmed.empty()) return std::nullopt;
  return std::string(trimmed);
}

}  // namespace

const json::RecordDescriptor& json_record(json::Tag<ListingDraft>) {
  static constexpr json::Field kFields[] = {
      json::field<&ListingDraft::title>("title", json::Presence::kDefaulted),
      json::field<&ListingDraft::subtitle>("subtitle", json::Presence::kDefaulted),
      json::field<&ListingDraft::keywords>("keywords", json::Presence::kDefaulted),
      json::field<&ListingDraft::short_description>("short_description",
                                                    json::Presence::kDefaulted),
  };
  static constexpr json::RecordDescriptor kRecord{"struct ListingDraft", kFields};
  return kRecord;
}

// Lets records that nest a draft, such as ListingOption, read it through this descriptor.
std::expected<ListingDraft, json::JsonError> read_listing_draft(json::Source& source) {
  return read_nested_record<ListingDraft>(source);
}

quor_core::Listing build_locale_listing(std::string_view locale, quor_core::Store store,
                                        const ListingDraft& draft) {
  quor_core::Listing listing;
  listing.locale = std::string(locale);
  listing.title = present_trimmed(draft.title);
  // Apple keeps subtitle and keywords, and any other store keeps short_description; the draft
  // fields of the other store are ignored.
  if (store == quor_core::Store::Apple) {
    listing.subtitle = present_trimmed(draft.subtitle);
    listing.keywords = present_trimmed(draft.keywords);
  } else {
    listing.short_description = present_trimmed(draft.short_description);
  }
  return listing;
}

// The key is the normalized title followed by the store's fields, each after a '|'. Drafts whose
// fields normalize alike get the same key, and fields the store does not use never affect it.
std::string draft_identity_key(const ListingDraft& draft, quor_core::Store store) {
  std::string key = quor_core::normalize_phrase(draft.title);
  const auto add = [&key](const std::string& text) {
    key += '|';
    key += quor_core::normalize_phrase(text);
  };
  if (store == quor_core::Store::Apple) {
    add(draft.subtitle);
    add(draft.keywords);
  } else {
    add(draft.short_description);
  }
  return key;
}

}  // namespace ai::tasks
