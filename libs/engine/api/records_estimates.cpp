// Alert channels, creative drafts and the run estimates.
#include <string>

#include "engine/api/action_enums.h"
#include "engine/api/action_records.h"
#include "engine/api/alert_channels.h"
#include "engine/api/creative.h"
#include "engine/api/declaration_groups.h"
#include "engine/api/estimates.h"
#include "engine/api/record_fields.h"
#include "engine/base/json_writers.h"
#include "quor-core/choices.h"
#include "quor-core/json/number_text.h"
#include "quor-core/json/store_names.h"

namespace engine::api {
namespace {

// A share 0..1 as a percentage with one decimal; null when there is none.
nlohmann::json percent_of_share(const std::optional<float>& share) {
  // A missing share becomes JSON null rather than 0, which matches the number | null type of
  // cacheHitPct.
  if (!share) return nullptr;
  // The float is widened before scaling, so the product is computed in double. For example, 0.4f
  // widens to about 0.40000001, times 100 is about 40.000001, and one_decimal brings it to 40.
  return one_decimal(quor_core::json::widen_f32(*share) * 100);
}

using ChannelsReply = AlertChannels;
// slackHint and emailTo are typed string | null and sit beside their channel flags; digest uses
// the AlertDigest names from quor_core.
constexpr Field kAlertChannelsRecord[] = {
    written_field<&ChannelsReply::slack>("slack", "boolean"),
    written_field<&ChannelsReply::slack_hint>(
        "slackHint", "string | null", kRequired,
        {" Last characters of the webhook, e.g. \"…/x7Qp\"."}),
    written_field<&ChannelsReply::email>("email", "boolean"),
    written_field<&ChannelsReply::email_to>("emailTo", "string | null"),
    written_field<&ChannelsReply::digest>("digest", "AlertDigest"),
    written_field<&ChannelsReply::last_delivery_error>("lastDeliveryError", "string | null"),
};
static_assert(every_field_written(kAlertChannelsRecord));

// Built with field rather than written_field. The same table backs both the reader returned by
// json_record and the two writers below, so reading and writing use one key set.
constexpr Field kCreativeEvent[] = {
    field<&CreativeEvent::name>("name", "string"),
    field<&CreativeEvent::short_description>("shortDescription", "string"),
    field<&CreativeEvent::long_description>("longDescription", "string"),
};

using CrLimits = ai::tasks::CreativeLimits;
// Plain numeric limits, written under the limits key of CreativeDraft.
constexpr Field kCreativeLimits[] = {
    written_field<&CrLimits::captions>("captions", "number"),
    written_field<&CrLimits::caption>("caption", "number"),
    written_field<&CrLimits::event_name>("eventName", "number"),
    written_field<&CrLimits::event_short>("eventShort", "number"),
    written_field<&CrLimits::event_long>("eventLong", "number"),
};

using CrReply = CreativeDraftReply;
// event and limits are nested with the two tables above, and projectId goes through id_text.
// updatedAt has no converter, so it is written as stored.
constexpr Field kCreativeDraft[] = {
    written_field<&CrReply::project_id, &id_text>("projectId", "string"),
    written_field<&CrReply::store>("store", "Store"),
    written_field<&CrReply::captions>("captions", "Array<string>", kRequired,
                                      {" One caption per screenshot, in store order."}),
    written_field<&CrReply::event, &nested<kCreativeEvent, CreativeEvent>>("event",
                                                                           "CreativeEvent"),
    written_field<&CrReply::limits, &nested<kCreativeLimits, CrLimits>>("limits", "CreativeLimits"),
    written_field<&CrReply::rationale>("rationale", "string | null", kRequired,
                                       {" Why the AI wrote it this way (last generation)."}),
    written_field<&CrReply::updated_at>("updatedAt", "string | null"),
};
// kCreativeEvent and kCheckEstimate, both built with field, are not part of this check.
static_assert(every_field_written(kCreativeLimits) && every_field_written(kCreativeDraft));

using E = CheckEstimate;
// Each converted entry also passes kReadValue of the same member before its converter. projectId
// goes through id_text, and cacheHitPct goes through percent_of_share, so a share of 0.4 is
// written as 40.
constexpr Field kCheckEstimate[] = {
    field<&E::project_id, kReadValue<&E::project_id>, &id_text>("projectId", "string"),
    field<&E::phrases>("phrases", "number", kRequired,
                       {" (market, phrase) pairs the check covers."}),
    field<&E::cached>("cached", "number", kRequired,
                      {" Pairs already checked today (no request unless forced)."}),
    field<&E::requests>("requests", "number", kRequired, {" Expected store requests."}),
    field<&E::eta_seconds>("etaSeconds", "number", kRequired,
                           {" Expected wall time at the current pacing."}),
    field<&E::cache_hit_pct, kReadValue<&E::cache_hit_pct>, &percent_of_share>(
        "cacheHitPct", "number | null", kRequired,
        {" Expected share of needed app details served from the cache (Google), in percent."}),
};

using LocEstimate = LocalizeEstimate;
// Written in table order by to_value; every count is written as stored, so the estimate is already
// computed when it reaches this table.
constexpr Field kLocalizeEstimate[] = {
    written_field<&LocEstimate::project_id, &id_text>("projectId", "string"),
    written_field<&LocEstimate::scope>("scope", "LocalizeScope"),
    written_field<&LocEstimate::locales>("locales", "number", kRequired,
                                         {" Locales the run writes (main locale excluded)."}),
    written_field<&LocEstimate::new_locales>(
        "newLocales", "number", kRequired,
        {" Of those, locales with no live listing in the store yet."}),
    written_field<&LocEstimate::ai_calls>(
        "aiCalls", "number", kRequired,
        {" Expected AI requests (candidate batches + one write per locale)."}),
    written_field<&LocEstimate::phrases>(
        "phrases", "number", kRequired,
        {" Candidate phrases to measure, one search each in the locale's test market."}),
    written_field<&LocEstimate::cached>(
        "cached", "number", kRequired,
        {" Of those, already searched today (served from the cache)."}),
    written_field<&LocEstimate::requests>("requests", "number", kRequired,
                                          {" Expected store requests."}),
    written_field<&LocEstimate::eta_seconds>(
        "etaSeconds", "number", kRequired,
        {" Expected wall time (AI in parallel up to the AI pool limit, store",
         " requests at the current pacing)."}),
    written_field<&LocEstimate::parallel>("parallel", "number", kRequired,
                                          {" AI requests run side by side."}),
};
static_assert(every_field_written(kLocalizeEstimate));

// AlertChannelId is declared here even though no record in this file names it.
constexpr Declaration kEstimatesDeclarations[] = {
    enumeration("AlertDigest", quor_core::kAlertDigestNames),
    enumeration("AlertChannelId", kAlertChannelIdNames),
    record("AlertChannels", kAlertChannelsRecord),
    record("CreativeEvent", kCreativeEvent),
    record("CreativeLimits", kCreativeLimits),
    record("CreativeDraft", kCreativeDraft),
    record("CheckEstimate", kCheckEstimate),
    enumeration("LocalizeScope", kLocalizeScopeNames),
    record("LocalizeEstimate", kLocalizeEstimate),
};

}  // namespace

std::span<const Declaration> estimate_declarations() {
  return kEstimatesDeclarations;
}

// Returns the reader built from kCreativeEvent under the name "struct CreativeEvent", so reads
// accept the same keys the writers below produce.
const quor_core::json::RecordDescriptor& json_record(quor_core::json::Tag<CreativeEvent>) {
  return reader_of<kCreativeEvent>("struct CreativeEvent");
}

// to_value sorts the keys through nlohmann::json, while to_ordered_value keeps the kCreativeEvent
// order.
nlohmann::json to_value(const CreativeEvent& event) {
  return write_fields(kCreativeEvent, &event);
}

nlohmann::ordered_json to_ordered_value(const CreativeEvent& event) {
  return write_fields_in_order(kCreativeEvent, &event);
}

nlohmann::ordered_json to_value(const AlertChannels& channels) {
  return write_fields_in_order(kAlertChannelsRecord, &channels);
}

nlohmann::ordered_json to_value(const CreativeDraftReply& reply) {
  return write_fields_in_order(kCreativeDraft, &reply);
}

// Unlike LocalizeEstimate, this is written as nlohmann::json, so its keys come out sorted.
nlohmann::json to_value(const CheckEstimate& estimate) {
  return write_fields(kCheckEstimate, &estimate);
}

nlohmann::ordered_json to_value(const LocalizeEstimate& estimate) {
  return write_fields_in_order(kLocalizeEstimate, &estimate);
}

}  // namespace engine::api
