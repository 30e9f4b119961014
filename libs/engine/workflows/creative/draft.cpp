/*
 * Validates and stores a project's creative draft: screenshot captions plus the three texts of one
 * event, kept as a JSON value in the database. kStoredDraft describes that stored shape and serves
 * both the reader returned by json_record and write_fields in store_creative_draft.
 * save_creative_edit trims the user's texts, checks them against the store's limits, and reads the
 * current draft only to keep its rationale. It then writes the new draft, which
 * store_creative_draft stamps with a fresh updatedAt.
 */
#include "engine/workflows/creative/draft.h"

#include <fmt/format.h>

#include "engine/api/record_fields.h"
#include "engine/base/args.h"
#include "engine/base/db_call.h"
#include "engine/core/db_reads.h"
#include "quor-core/text/utf8.h"
#include "quor-core/time.h"
#include "storage/repos/optimizer_state.h"

namespace engine::workflows::creative {

namespace json = quor_core::json;

namespace {

std::string trimmed(std::string_view text) {
  return std::string(quor_core::utf8::trim_white_space(text));
}

// Counts UTF-8 characters rather than bytes, and only a count strictly above the limit fails; a
// text exactly at the limit passes.
bool over(std::string_view text, std::size_t limit) {
  return quor_core::utf8::count_chars(text) > limit;
}

// The first problem of an edit, in the order the user is told of them.
std::optional<std::string> first_problem(const std::vector<std::string>& captions,
                                         const CreativeEvent& event, const CreativeLimits& limits) {
  // Checks run in this order: the caption count, then each caption, then the event name, short
  // description and long description.
  if (captions.size() > limits.captions)
    return fmt::format("Up to {} screenshot captions.", limits.captions);
  for (std::size_t i = 0; i < captions.size(); ++i) {
    if (over(captions[i], limits.caption))
      return fmt::format("Caption {} is over {} characters.", i + 1, limits.caption);
  }
  // The entries hold references to the event's strings, which stay valid because the table lives
  // only inside this call.
  const struct {
    std::string_view label;
    const std::string& text;
    std::size_t limit;
  } texts[] = {{"Event name", event.name, limits.event_name},
               {"Short description", event.short_description, limits.event_short},
               {"Long description", event.long_description, limits.event_long}};
  for (const auto& text : texts) {
    if (over(text.text, text.limit))
      return fmt::format("{} is over {} characters.", text.label, text.limit);
  }
  return std::nullopt;
}

nlohmann::ordered_json event_value(const CreativeEvent& event) {
  return api::to_ordered_value(event);
}

// The stored draft (no record of the API): a missing list or event reads
// empty; written with every key, keys by byte.
constexpr api::Field kStoredDraft[] = {
    api::defaulted_when_absent(api::field<&CreativeDraft::captions>("captions", "")),
    api::defaulted_when_absent(
        api::field<&CreativeDraft::event, api::kReadValue<&CreativeDraft::event>, &event_value>(
            "event", "")),
    api::field<&CreativeDraft::rationale>("rationale", ""),
    api::field<&CreativeDraft::updated_at>("updatedAt", ""),
};
// Fails the build unless every field of kStoredDraft is written, so no member is silently missing
// from the stored draft.
static_assert(api::every_field_written(kStoredDraft));

}  // namespace

const json::RecordDescriptor& json_record(json::Tag<CreativeDraft>) {
  return api::reader_of<kStoredDraft>("struct CreativeDraft");
}

std::expected<CreativeDraft, ApiError> load_creative_draft(const Engine& engine,
                                                           std::int64_t project_id) {
  const auto value = TRY(with_db(engine.db(), [&](storage::Connection& conn) {
    return storage::repos::load_creative_draft_value(conn, project_id);
  }));
  // A project with no stored draft reads as the empty draft.
  if (!value) return CreativeDraft{};
  // A stored value that cannot be read also becomes the empty draft instead of an error.
  auto draft = json::read_parsed<CreativeDraft>(*value);
  return draft ? std::move(*draft) : CreativeDraft{};
}

std::expected<void, ApiError> store_creative_draft(const Engine& engine, std::int64_t project_id,
                                                   CreativeDraft draft) {
  const quor_core::TimePoint now = engine.clock().now();
  // Any updated_at passed in is overwritten with now, formatted to whole seconds.
  draft.updated_at = quor_core::rfc3339_seconds(now);
  const nlohmann::json value = api::write_fields(kStoredDraft, &draft);
  return with_db(engine.db(), [&](storage::Connection& conn) {
    return storage::repos::save_creative_draft(conn, project_id, value, now);
  });
}

std::expected<std::int64_t, ApiError> save_creative_edit(const Engine& engine,
                                                         std::string_view project_id,
                                                         std::vector<std::string> captions,
                                                         CreativeEvent event) {
  const storage::repos::Project project = TRY(load_project_arg(engine, project_id));
  // Texts are trimmed before checking, so surrounding white space does not count toward any limit.
  // A caption that trims to empty stays in its place.
  for (std::string& caption : captions) caption = trimmed(caption);
  event = {.name = trimmed(event.name),
           .short_description = trimmed(event.short_description),
           .long_description = trimmed(event.long_description)};
  if (auto problem = first_problem(captions, event, ai::tasks::creative_limits(project.store)))
    return std::unexpected(ApiError::invalid_input(std::move(*problem)));
  // Only the rationale is taken from the current draft; its captions and event are replaced.
  const CreativeDraft current = TRY(load_creative_draft(engine, project.id));
  TRY(store_creative_draft(engine, project.id,
                           {.captions = std::move(captions),
                            .event = std::move(event),
                            .rationale = current.rationale,
                            .updated_at = std::nullopt}));
  // Returns the numeric id of the project loaded from the argument.
  return project.id;
}

}  // namespace engine::workflows::creative
