/*
 * Turns the assistant's proposed actions into engine actions and applies or dismisses the changes
 * stored on an assistant chat message. Resolver handles each kind of proposal, looking up keyword
 * ids by normalized label and the project's tracked markets, and yields a summary plus engine
 * actions. Applying resolves each change again against current data, runs only allowed action
 * kinds through the caller's callback, and marks the change Applied or Failed. Apply and dismiss
 * share one frame that loads, selects, changes and writes back a message's record under a single
 * process-wide lock, so concurrent requests do not overwrite each other.
 */
#include "engine/workflows/assistant/apply.h"

#include <fmt/format.h>
#include <fmt/ranges.h>

#include <algorithm>
#include <mutex>
#include <type_traits>

#include "engine/base/args.h"
#include "engine/base/db_call.h"
#include "engine/core/dispatch_frame.h"
#include "engine/workflows/optimizer/doc_edit.h"
#include "quor-core/log.h"
#include "quor-core/text/ascii.h"
#include "quor-core/text/phrase.h"
#include "storage/repos/chat_messages.h"
#include "storage/repos/keywords.h"
#include "storage/repos/project_markets.h"

namespace engine::workflows::assistant {

namespace {

constexpr std::string_view kLogTarget = "engine::workflows::assistant";

// A fold over ||, true when Kind equals any listed type, e.g. kAnyOf<int, long, int> is true.
template <typename Kind, typename... Kinds>
constexpr bool kAnyOf = (std::is_same_v<Kind, Kinds> || ...);

// One request at a time across the process reads, changes and writes back
// a message's record.
std::mutex& assistant_change_lock() {
  // A function-local static, built once on first use and shared by every caller in the process.
  static std::mutex lock;
  return lock;
}

std::expected<std::optional<std::string>, ApiError> find_keyword_id_by_label(
    const Engine& engine, std::int64_t project_id, std::string_view text) {
  // The text is normalized before lookup. An unknown label gives nullopt rather than an error, and
  // a found id comes back as decimal text because engine actions carry ids as strings.
  const std::string label = quor_core::normalize_phrase(text);
  const auto keyword = TRY(with_db(engine.db(), [&](storage::Connection& conn) {
    return storage::repos::find_keyword_by_label(conn, project_id, label);
  }));
  if (!keyword) return std::nullopt;
  return std::to_string(keyword->id);
}

// ASCII-only lowering, e.g. "US" becomes "us", so market comparisons below are made on lowered
// requested codes.
std::vector<std::string> lower_codes(const std::vector<std::string>& codes) {
  std::vector<std::string> lower;
  lower.reserve(codes.size());
  for (const std::string& code : codes) lower.push_back(quor_core::ascii_lower(code));
  return lower;
}

void set_listing_field(quor_core::Listing& listing, quor_core::ListingField field,
                       std::string value) {
  using quor_core::ListingField;
  // Every case returns; a value outside these cases leaves the listing unchanged.
  switch (field) {
    case ListingField::Title:
      listing.title = std::move(value);
      return;
    case ListingField::Subtitle:
      listing.subtitle = std::move(value);
      return;
    case ListingField::Keywords:
      listing.keywords = std::move(value);
      return;
    case ListingField::ShortDescription:
      listing.short_description = std::move(value);
      return;
    case ListingField::Description:
      listing.description = std::move(value);
      return;
    case ListingField::PromotionalText:
      listing.promotional_text = std::move(value);
      return;
  }
}

// One keyword action per keyword the project has.
template <typename MakeAction>
std::expected<std::vector<api::Action>, ApiError> per_found_keyword(
    const Engine& engine, std::int64_t project_id, const std::vector<std::string>& keywords,
    MakeAction make) {
  // Labels that match no keyword are skipped silently, but a database error ends the whole
  // resolution.
  std::vector<api::Action> actions;
  for (const std::string& keyword : keywords) {
    if (auto id = TRY(find_keyword_id_by_label(engine, project_id, keyword)))
      actions.emplace_back(make(std::move(*id)));
  }
  return actions;
}

class Resolver {
 public:
  Resolver(const Engine& engine, std::int64_t project_id)
      : engine_(engine), project_id_(project_id), project_text_(std::to_string(project_id)) {}

  std::expected<Resolution, ApiError> operator()(const AddKeywords& add) const {
    // No lookup is made here: one KeywordAdd per given label, placed in the Idea section with
    // localization on.
    Resolution r{fmt::format("Add {}", fmt::join(add.keywords, ", ")), {}};
    for (const std::string& keyword : add.keywords) {
      r.actions.emplace_back(api::KeywordAdd{.project_id = project_text_,
                                             .label = keyword,
                                             .localize = true,
                                             .section = quor_core::KeywordSection::Idea});
    }
    return r;
  }

  std::expected<Resolution, ApiError> operator()(const HideKeywords& hide) const {
    return Resolution{
        fmt::format("Hide {}", fmt::join(hide.keywords, ", ")),
        TRY(per_found_keyword(engine_, project_id_, hide.keywords, [](std::string id) {
          return api::KeywordHide{.id = std::move(id), .hidden = true};
        }))};
  }

  std::expected<Resolution, ApiError> operator()(const RemoveKeywords& remove) const {
    return Resolution{
        fmt::format("Remove {}", fmt::join(remove.keywords, ", ")),
        TRY(per_found_keyword(engine_, project_id_, remove.keywords, [](std::string id) {
          return api::KeywordRemove{.id = std::move(id)};
        }))};
  }

  std::expected<Resolution, ApiError> operator()(const RenameKeyword& rename) const {
    // An unknown "from" label leaves no actions, which applying turns into a failed change.
    Resolution r{fmt::format("Rename \"{}\" to \"{}\"", rename.from, rename.to), {}};
    if (auto id = TRY(find_keyword_id_by_label(engine_, project_id_, rename.from)))
      r.actions.emplace_back(api::KeywordUpdate{.id = std::move(*id), .label = rename.to});
    return r;
  }

  std::expected<Resolution, ApiError> operator()(const SetPhrases& set) const {
    // Country codes are passed on as given; unlike markets, they are not lowered.
    Resolution r{fmt::format("Set {} phrase(s)", set.phrases.size()), {}};
    for (const PhraseOverride& entry : set.phrases) {
      if (auto id = TRY(find_keyword_id_by_label(engine_, project_id_, entry.keyword))) {
        r.actions.emplace_back(api::TermSet{
            .keyword_id = std::move(*id), .market = entry.country, .phrase = entry.phrase});
      }
    }
    return r;
  }

  std::expected<Resolution, ApiError> operator()(const AddMarkets& add) const {
    const std::vector<std::string> requested = lower_codes(add.countries);
    std::vector<std::string> markets = TRY(tracked_markets());
    // New codes are tested against the list as it was before additions. With tracked ["gb"] and a
    // request for ["US","gb"], the codes lower to ["us","gb"] and the result is ["gb","us"].
    const std::vector<std::string> tracked = markets;
    for (const std::string& code : requested) {
      if (std::ranges::find(tracked, code) == tracked.end()) markets.push_back(code);
    }
    return markets_resolution("Add", requested, std::move(markets));
  }

  std::expected<Resolution, ApiError> operator()(const RemoveMarkets& remove) const {
    const std::vector<std::string> requested = lower_codes(remove.countries);
    std::vector<std::string> markets = TRY(tracked_markets());
    // Remaining markets keep their order, and requested codes that are not tracked are ignored.
    std::erase_if(markets, [&](const std::string& code) {
      return std::ranges::find(requested, code) != requested.end();
    });
    return markets_resolution("Remove", requested, std::move(markets));
  }

  // Checks the whole project: the keywords the agent named are not used.
  std::expected<Resolution, ApiError> operator()(const RunCheck&) const {
    // The lone action carries only the project id.
    Resolution r{"Check ranks", {}};
    r.actions.emplace_back(api::CheckRun{.project_id = project_text_});
    return r;
  }

  std::expected<Resolution, ApiError> operator()(const EditOption& edit) const {
    // An index past the end is reported as not found; with two options, index 2 gives
    // not_found("option", "2").
    const optimizer::OptimizerDoc doc =
        TRY(optimizer::load_optimizer_doc_locked(engine_, project_id_));
    const auto& options = doc.state.options;
    if (edit.option_index >= options.size())
      return std::unexpected(ApiError::not_found("option", std::to_string(edit.option_index)));
    const optimizer::ListingOption& option = options[edit.option_index];
    // The stored listing is copied, one field is replaced, and the whole listing is sent in the
    // update.
    quor_core::Listing listing = option.listing;
    set_listing_field(listing, edit.field, edit.value);
    Resolution r{fmt::format("Edit {} of {}", quor_core::to_text(edit.field), option.label), {}};
    r.actions.emplace_back(api::OptimizerOptionUpdate{
        .project_id = project_text_, .option_id = option.id, .listing = std::move(listing)});
    return r;
  }

 private:
  std::expected<std::vector<std::string>, ApiError> tracked_markets() const {
    return with_db(engine_.db(), [&](storage::Connection& conn) {
      return storage::repos::list_project_markets(conn, project_id_);
    });
  }

  // The summary names the requested codes, while the action carries the complete new market list
  // rather than a difference.
  Resolution markets_resolution(std::string_view verb, const std::vector<std::string>& requested,
                                std::vector<std::string> markets) const {
    Resolution r{fmt::format("{} markets {}", verb, fmt::join(requested, ", ")), {}};
    r.actions.emplace_back(api::ProjectMarkets{.id = project_text_, .markets = std::move(markets)});
    return r;
  }

  // A reference, so a Resolver must not outlive the engine; each one lives only for one visit.
  const Engine& engine_;
  std::int64_t project_id_;
  // The decimal form of the project id, built once for actions that take ids as text.
  std::string project_text_;
};

// The reason is the engine's message of the first action that failed
// ('"study timer" is already tracked'): the page shows it on the change.
StoredChange failed(StoredChange change, std::optional<std::string> reason) {
  // Status and the applied flag are set together so the two never disagree.
  change.status = ChangeStatus::Failed;
  change.applied = false;
  change.reason = std::move(reason);
  return change;
}

// The id is the parsed message id that the record is written back under.
struct LoadedMessage {
  std::int64_t id = 0;
  Stored stored;
};

std::expected<LoadedMessage, ApiError> load_assistant_changes(const Engine& engine,
                                                              std::int64_t project_id,
                                                              std::string_view message_id) {
  const std::int64_t id = TRY(parse_id_arg("message", message_id));
  const auto message = TRY(with_db(engine.db(), [&](storage::Connection& conn) {
    return storage::repos::find_project_chat_message(conn, project_id, id);
  }));
  if (!message) return std::unexpected(ApiError::not_found("message", message_id));
  if (message->role != storage::repos::ChatRole::Assistant)
    return std::unexpected(ApiError::invalid_input("only assistant messages have changes"));
  // A message with no stored actions is treated as having no changes.
  std::optional<Stored> stored;
  if (message->actions) stored = decode_stored_changes(*message->actions);
  return LoadedMessage{id, stored ? std::move(*stored) : Stored{}};
}

// Which positions a request selects, each at most once.
std::expected<std::vector<bool>, ApiError> select_assistant_changes(
    const Stored& stored, const std::optional<std::vector<std::string>>& ids) {
  // Without ids every position starts selected; with ids all start unselected and only the found
  // positions turn on. For three changes, ids absent gives [true,true,true], and an id at position
  // 1 gives [false,true,false]. A lookup error ends the request before anything changes.
  std::vector<bool> selected(stored.changes.size(), !ids.has_value());
  if (ids) {
    for (const std::size_t position : TRY(find_stored_change(stored, *ids)))
      selected[position] = true;
  }
  return selected;
}

// The frame both requests share; `change` turns one selected proposed change.
template <typename ChangeOne>
std::expected<std::int64_t, ApiError> change_selected(
    const Engine& engine, std::string_view project_text, std::string_view message_id,
    const std::optional<std::vector<std::string>>& ids, ChangeOne change) {
  const std::int64_t project_id = TRY(parse_id_arg("project", project_text));
  // Taken after the project id parses and held through the write, so no two requests both read the
  // old record. It also serializes every message of every project, including the actions run while
  // applying.
  const std::scoped_lock lock(assistant_change_lock());
  LoadedMessage message = TRY(load_assistant_changes(engine, project_id, message_id));
  const std::vector<bool> selected = TRY(select_assistant_changes(message.stored, ids));
  for (std::size_t i = 0; i < message.stored.changes.size(); ++i) {
    StoredChange& stored = message.stored.changes[i];
    // Only Proposed changes are touched, so repeating a request never re-runs an Applied change or
    // revives a Dismissed or Failed one.
    if (selected[i] && stored.status == ChangeStatus::Proposed)
      stored = change(project_id, std::move(stored));
  }
  TRY(store_assistant_changes(engine, message.id, message.stored));
  return project_id;
}

}  // namespace

std::expected<Resolution, ApiError> resolve_assistant_action(const Engine& engine,
                                                             std::int64_t project_id,
                                                             const AssistantAction& action) {
  // A fresh Resolver handles the variant's current alternative.
  return std::visit(Resolver(engine, project_id), action);
}

// Any action kind outside this list is refused with unsupported_action when applying, instead of
// being run.
bool assistant_may_run(const api::Action& action) {
  return std::visit(
      []<typename Kind>(const Kind&) {
        return kAnyOf<Kind, api::KeywordAdd, api::KeywordHide, api::KeywordRemove,
                      api::KeywordUpdate, api::TermSet, api::ProjectMarkets, api::CheckRun,
                      api::OptimizerOptionUpdate>;
      },
      action);
}

StoredChange apply_assistant_change(const Engine& engine, std::int64_t project_id,
                                    StoredChange change, const RunAction& run) {
  // A stored change without an action fails with no reason.
  if (!change.action) return failed(std::move(change), std::nullopt);
  // Resolving again at apply time uses current data, so keywords removed since the proposal drop
  // out here.
  auto resolution = resolve_assistant_action(engine, project_id, *change.action);
  if (!resolution) {
    quor_core::log::info(kLogTarget, "assistant change no longer applies",
                         {{"error", resolution.error().message}});
    return failed(std::move(change), std::move(resolution.error().message));
  }
  // Keyword changes resolve to nothing when none of their keywords is tracked.
  if (resolution->actions.empty())
    return failed(std::move(change), "none of its keywords is tracked any more");
  // Every action is attempted even after one fails; only the first error becomes the reason, and
  // the change is Failed even if other actions already took effect.
  std::optional<std::string> first_failure;
  for (api::Action& action : resolution->actions) {
    auto done = assistant_may_run(action)
                    ? run(std::move(action))
                    : std::unexpected(unsupported_action(api::action_tag(action)));
    if (!done) {
      quor_core::log::info(kLogTarget, "assistant action failed",
                           {{"error", done.error().message}});
      if (!first_failure) first_failure = std::move(done.error().message);
    }
  }
  if (first_failure) return failed(std::move(change), std::move(first_failure));
  // Reached only when every action ran without error.
  change.status = ChangeStatus::Applied;
  change.applied = true;
  return change;
}

std::expected<std::int64_t, ApiError> apply_assistant_changes(
    const Engine& engine, std::string_view project_id, std::string_view message_id,
    const std::optional<std::vector<std::string>>& ids, const RunAction& run) {
  return change_selected(engine, project_id, message_id, ids,
                         [&](std::int64_t project, StoredChange change) {
                           return apply_assistant_change(engine, project, std::move(change), run);
                         });
}

std::expected<std::int64_t, ApiError> dismiss_assistant_changes(
    const Engine& engine, std::string_view project_id, std::string_view message_id,
    const std::optional<std::vector<std::string>>& ids) {
  return change_selected(engine, project_id, message_id, ids,
                         [](std::int64_t, StoredChange change) {
                           change.status = ChangeStatus::Dismissed;
                           change.applied = false;
                           return change;
                         });
}

std::expected<std::int64_t, ApiError> clear_assistant_thread(const Engine& engine,
                                                             std::string_view project_id) {
  // This does not take the assistant change lock, and it returns the parsed project id.
  const std::int64_t id = TRY(parse_id_arg("project", project_id));
  TRY(with_db(engine.db(), [&](storage::Connection& conn) {
    return storage::repos::delete_chat_messages(conn, id, std::nullopt);
  }));
  return id;
}

}  // namespace engine::workflows::assistant
