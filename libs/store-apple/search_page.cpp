/*
 * Reads the App Store search service's JSON into record structs, then builds an AppStoreSearchPage
 * from them. Plain fields use field tables, and three spots use custom readers on the Source
 * cursor. These cover the lockup table keyed by app id, the storePlatformData map of which only
 * "native-search-lockup" is kept, and result ids that may be text or a number. The chosen bubble
 * of pageData gives the ordered result ids, and each named lockup becomes a card filed by its id.
 */
#include "store-apple/search_page.h"

#include <cstdint>
#include <map>
#include <optional>
#include <utility>

#include "quor-core/json/number_text.h"
#include "quor-core/json/record.h"
#include "quor-core/text/utf8.h"

namespace store_apple {
namespace {

namespace json = quor_core::json;
using json::JsonError;
using json::Kind;
using json::Source;

constexpr std::string_view kSearchContext = "mzstore search";
// The only storePlatformData key whose set is kept.
constexpr std::string_view kLockupSetKey = "native-search-lockup";

struct Artwork {
  std::optional<std::string> url;
};

const json::RecordDescriptor& json_record(json::Tag<Artwork>) {
  static constexpr json::Field kFields[] = {json::field<&Artwork::url>("url")};
  static constexpr json::RecordDescriptor kRecord{"struct Artwork", kFields};
  return kRecord;
}

struct UserRating {
  std::optional<float> value;
  std::optional<std::uint64_t> rating_count;
};

const json::RecordDescriptor& json_record(json::Tag<UserRating>) {
  static constexpr json::Field kFields[] = {
      json::field<&UserRating::value>("value"),
      json::field<&UserRating::rating_count>("ratingCount"),
  };
  static constexpr json::RecordDescriptor kRecord{"struct UserRating", kFields};
  return kRecord;
}

// One app as a search lockup describes it. name is not required by the reader;
// parse_app_store_search skips lockups without one.
struct Lockup {
  std::optional<std::string> id;
  std::optional<std::string> name;
  std::optional<std::string> subtitle;
  std::optional<std::string> artist_name;
  std::optional<Artwork> artwork;
  std::optional<std::string> url;
  std::vector<std::string> genre_names;
  std::optional<UserRating> user_rating;
};

const json::RecordDescriptor& json_record(json::Tag<Lockup>) {
  static constexpr json::Field kFields[] = {
      json::field<&Lockup::id>("id"),
      json::field<&Lockup::name>("name"),
      json::field<&Lockup::subtitle>("subtitle"),
      json::field<&Lockup::artist_name>("artistName"),
      json::field<&Lockup::artwork>("artwork"),
      json::field<&Lockup::url>("url"),
      json::field<&Lockup::genre_names>("genreNames", json::Presence::kDefaulted),
      json::field<&Lockup::user_rating>("userRating"),
  };
  static constexpr json::RecordDescriptor kRecord{"struct Lockup", kFields};
  return kRecord;
}

using LockupTable = std::map<std::string, Lockup, std::less<>>;

// An object keyed by app id; of a repeated key the later value counts.
std::expected<LockupTable, JsonError> read_lockup_table(Source& source) {
  const Kind kind = TRY(source.peek());
  // Anything other than an object, such as an array, fails with a wrong-type error that expects "a
  // map".
  if (kind != Kind::kObject) return std::unexpected(json::wrong_type(source, kind, "a map"));
  TRY(source.enter_object());
  LockupTable table;
  std::string_view key;
  while (TRY(source.next_key(key))) {
    // key is a view filled by next_key, so it is copied into an owned string before the cursor
    // moves on.
    std::string app_id(key);
    TRY(source.enter_value());
    table.insert_or_assign(std::move(app_id), TRY(json::read_value<Lockup>(source)));
  }
  TRY(source.leave_object());
  return table;
}

struct LockupSet {
  LockupTable results;
};

const json::RecordDescriptor& json_record(json::Tag<LockupSet>) {
  static constexpr json::Field kFields[] = {
      json::field<&LockupSet::results, &read_lockup_table>("results", json::Presence::kDefaulted),
  };
  static constexpr json::RecordDescriptor kRecord{"struct LockupSet", kFields};
  return kRecord;
}

// "storePlatformData": every value must be a lockup set, but only the
// search lockups are kept. Null reads as none.
std::expected<std::optional<LockupSet>, JsonError> read_search_lockups(Source& source) {
  const Kind kind = TRY(source.peek());
  // A null value is consumed, so the cursor moves past it, and no set results.
  if (kind == Kind::kNull) {
    TRY(source.take_scalar());
    return std::nullopt;
  }
  if (kind != Kind::kObject) return std::unexpected(json::wrong_type(source, kind, "a map"));
  TRY(source.enter_object());
  std::optional<LockupSet> search_lockups;
  std::string_view key;
  while (TRY(source.next_key(key))) {
    // Whether to keep the set is decided from the key alone. Every value is still read in full, so
    // a malformed unwanted set fails the whole body.
    const bool wanted = key == kLockupSetKey;
    TRY(source.enter_value());
    LockupSet set = TRY(json::read_value<LockupSet>(source));
    // If "native-search-lockup" is repeated, the last set wins.
    if (wanted) search_lockups = std::move(set);
  }
  TRY(source.leave_object());
  return search_lockups;
}

// A result id may come as a text or a number; any other value (an empty
// text included) is no id.
std::expected<std::optional<std::string>, JsonError> read_result_id(Source& source) {
  const Kind kind = TRY(source.peek());
  // Containers are skipped whole so the cursor stays aligned for the next field.
  if (kind == Kind::kArray || kind == Kind::kObject) {
    TRY(source.skip_value());
    return std::nullopt;
  }
  const json::Scalar scalar = TRY(source.take_scalar());
  // A non-empty string is taken as it is. An empty string, null or boolean falls through to the
  // kind check below and gives nothing.
  if (kind == Kind::kString && !scalar.text.empty()) return std::string(scalar.text);
  if (kind != Kind::kNumber) return std::nullopt;
  // Integers print in decimal, e.g. 1234 gives "1234"; any other number goes through f64_text.
  switch (scalar.number) {
    case json::NumberKind::kU64:
      return std::to_string(scalar.u);
    case json::NumberKind::kI64:
      return std::to_string(scalar.i);
    case json::NumberKind::kF64:
      return json::f64_text(scalar.f);
  }
  return std::nullopt;
}

struct BubbleResult {
  std::optional<std::string> id;
};

const json::RecordDescriptor& json_record(json::Tag<BubbleResult>) {
  static constexpr json::Field kFields[] = {
      json::field<&BubbleResult::id, &read_result_id>("id", json::Presence::kRequired),
  };
  static constexpr json::RecordDescriptor kRecord{"struct BubbleResult", kFields};
  return kRecord;
}

struct Bubble {
  std::optional<std::string> name;
  std::vector<BubbleResult> results;
};

const json::RecordDescriptor& json_record(json::Tag<Bubble>) {
  static constexpr json::Field kFields[] = {
      json::field<&Bubble::name>("name"),
      json::field<&Bubble::results>("results", json::Presence::kDefaulted),
  };
  static constexpr json::RecordDescriptor kRecord{"struct Bubble", kFields};
  return kRecord;
}

struct PageData {
  std::vector<Bubble> bubbles;
};

const json::RecordDescriptor& json_record(json::Tag<PageData>) {
  static constexpr json::Field kFields[] = {
      json::field<&PageData::bubbles>("bubbles", json::Presence::kDefaulted),
  };
  static constexpr json::RecordDescriptor kRecord{"struct PageData", kFields};
  return kRecord;
}

// Holds only pageData and the kept lockup set.
struct SearchRoot {
  std::optional<PageData> page_data;
  std::optional<LockupSet> search_lockups;
};

const json::RecordDescriptor& json_record(json::Tag<SearchRoot>) {
  static constexpr json::Field kFields[] = {
      json::field<&SearchRoot::page_data>("pageData"),
      json::field<&SearchRoot::search_lockups, &read_search_lockups>("storePlatformData"),
  };
  static constexpr json::RecordDescriptor kRecord{"struct Root", kFields};
  return kRecord;
}

// The "software" group, else the first.
Bubble* chosen_bubble(std::vector<Bubble>& bubbles) {
  for (Bubble& bubble : bubbles) {
    if (bubble.name == "software") return &bubble;
  }
  return bubbles.empty() ? nullptr : &bubbles.front();
}

std::vector<std::string> result_ids_of(PageData& page) {
  std::vector<std::string> ids;
  if (Bubble* bubble = chosen_bubble(page.bubbles)) {
    for (BubbleResult& result : bubble->results) {
      // Results without a usable id are skipped and repeats are kept. Ids are moved out of the
      // page data.
      if (result.id) ids.push_back(std::move(*result.id));
    }
  }
  return ids;
}

void replace_all(std::string& text, std::string_view from, std::string_view to) {
  // Each search resumes after the inserted text, so a replacement that contains `from` is never
  // replaced again.
  for (std::size_t pos = text.find(from); pos != std::string::npos;
       pos = text.find(from, pos + to.size())) {
    text.replace(pos, from.size(), to);
  }
}

// The artwork template at 128x128 as PNG.
std::string icon_url_from_template(std::string url) {
  replace_all(url, "{w}", "128");
  replace_all(url, "{h}", "128");
  replace_all(url, "{c}", "bb");
  replace_all(url, "{f}", "png");
  return url;
}

bool has_visible_char(std::string_view text) {
  return !quor_core::utf8::trim_white_space(text).empty();
}

// The caller ensures lockup.name is set. The id falls back to the table key when the lockup has
// none, and the lockup's strings are moved out.
quor_core::AppSummary card_of(std::string_view key, Lockup& lockup) {
  quor_core::AppSummary app;
  app.store = quor_core::Store::Apple;
  app.id = lockup.id ? std::move(*lockup.id) : std::string(key);
  app.name = std::move(*lockup.name);
  // A blank subtitle counts as absent. The subtitle is copied, not moved.
  if (lockup.subtitle && has_visible_char(*lockup.subtitle)) app.subtitle = lockup.subtitle;
  app.developer = std::move(lockup.artist_name);
  if (lockup.artwork && lockup.artwork->url) {
    app.icon_url = icon_url_from_template(std::move(*lockup.artwork->url));
  }
  app.store_url = std::move(lockup.url);
  // Only the first genre name is kept.
  if (!lockup.genre_names.empty()) app.genre = std::move(lockup.genre_names.front());
  // Rating fields are set only when a userRating object exists. Inside it, a missing count becomes
  // 0 and a missing value stays absent.
  if (lockup.user_rating) {
    app.rating = lockup.user_rating->value;
    app.rating_count = lockup.user_rating->rating_count.value_or(0);
  }
  return app;
}

}  // namespace

std::expected<AppStoreSearchPage, AppleStoreError> parse_app_store_search(std::string_view body) {
  auto root = json::read_text<SearchRoot>(body);
  if (!root) {
    return std::unexpected(
        AppleStoreError::structure(std::string(kSearchContext), root.error().message()));
  }
  // pageData is the only section whose absence fails the page; storePlatformData may be missing or
  // null.
  if (!root->page_data) {
    return std::unexpected(
        AppleStoreError::structure(std::string(kSearchContext), "missing pageData"));
  }
  AppStoreSearchPage page;
  // Result ids may name apps with no card, and cards may describe apps that are not among the ids.
  page.result_ids = result_ids_of(*root->page_data);
  if (root->search_lockups) {
    // Nameless lockups are skipped. The table iterates in key order, so if two keys carry the same
    // id, the card from the later key wins.
    for (auto& [key, lockup] : root->search_lockups->results) {
      if (!lockup.name) continue;
      add_by_id(page.cards, card_of(key, lockup));
    }
  }
  return page;
}

}  // namespace store_apple
