// The types of action fields (besides the action union itself) and the
// event payloads.
#include "engine/api/action_credentials.h"
#include "engine/api/action_enums.h"
#include "engine/api/declaration_groups.h"
#include "engine/api/rank_alerts.h"
#include "engine/api/record_enums.h"
#include "engine/api/record_fields.h"
#include "quor-core/choices.h"
#include "quor-core/json/store_names.h"

namespace engine::api {
namespace {

// Enumerations that action arguments name; each is declared from its wire-name list, so the
// declaration and the names read and written come from one list.
constexpr Declaration kArgumentDeclarations[] = {
    enumeration("AddKind", kAddKindNames),
    enumeration("KeywordSection", quor_core::kKeywordSectionNames),
    enumeration("ExportFormat", kExportFormatNames),
};

using AC = AppleConsoleCredentials;
// Read from the client's JSON; label is declared optional, so an absent label keeps the member's
// default.
constexpr Field kAppleConsole[] = {
    field<&AC::key_id>("keyId", "string"),
    field<&AC::issuer_id>("issuerId", "string"),
    field<&AC::private_key_pem>("privateKeyPem", "string"),
    field<&AC::label>("label", "string", kOptional),
};

using GC = GoogleConsoleCredentials;
constexpr Field kGoogleConsole[] = {
    field<&GC::service_account_json>("serviceAccountJson", "string"),
    // Absent gives no package; null is refused.
    defaulted_when_absent(field<&GC::package_names>("packageNames", "Array<string>")),
    field<&GC::label>("label", "string", kOptional),
};

// The ConsoleCredentials union: the text under its "store" key ("apple" or "google") picks which
// table reads the rest of the object.
constexpr Variant kConsoleCredentials[] = {
    {"apple", kAppleConsole},
    {"google", kGoogleConsole},
};

using AA = AppleAdsCredentials;
// orgId is declared optional, so when it is absent the member keeps its default.
constexpr Field kAppleAds[] = {
    field<&AA::client_id>("clientId", "string"),
    field<&AA::team_id>("teamId", "string"),
    field<&AA::key_id>("keyId", "string"),
    field<&AA::private_key_pem>("privateKeyPem", "string"),
    field<&AA::org_id>("orgId", "string", kOptional,
                       {" Apple Ads account (org) id; optional when only one is visible."}),
};

using GA = GoogleAdsPlannerCredentials;
constexpr Field kGoogleAdsPlanner[] = {
    field<&GA::developer_token>("developerToken", "string"),
    field<&GA::customer_id>("customerId", "string"),
    field<&GA::refresh_token>("refreshToken", "string"),
    // Absent gives an empty text; null is refused.
    defaulted_when_absent(field<&GA::oauth_client_id>(
        "oauthClientId", "string", kRequired,
        {" Extension: OAuth installed-app client used to refresh the token."})),
    defaulted_when_absent(field<&GA::oauth_client_secret>("oauthClientSecret", "string")),
    field<&GA::login_customer_id>("loginCustomerId", "string", kOptional),
};

using IC = ImportedCredentials;
// When store is absent the member keeps its default.
constexpr Field kImported[] = {
    field<&IC::file_name>("fileName", "string"),
    field<&IC::content>("content", "string"),
    field<&IC::store>("store", "Store", kOptional,
                      {" Extension: store the export describes (default apple)."}),
};

// The PopularityCredentials union, picked by the text under "source".
constexpr Variant kPopularityCredentials[] = {
    {"apple_ads", kAppleAds},
    {"google_ads_planner", kGoogleAdsPlanner},
    {"imported", kImported},
};

// The second argument is the key whose text picks the variant in each union.
constexpr Declaration kCredentialDeclarations[] = {
    tagged_union("ConsoleCredentials", "store", kConsoleCredentials),
    tagged_union("PopularityCredentials", "source", kPopularityCredentials),
};

// Built directly as a Field rather than through field<>, so it names no member of any record.
constexpr Field kStateChanged[] = {
    {"projectIds",
     "Array<string> | null",
     kRequired,
     {" Projects whose board changed; empty/absent = refetch the snapshot."}},
};

using RE = RankAlertEvent;
// Written only, never read. The keys are listed in declaration order, but to_value goes through
// write_fields, so the event's keys come out by byte.
constexpr Field kRankAlertEvent[] = {
    written_field<&RE::project_id>("projectId", "string"),
    written_field<&RE::keyword>("keyword", "string"),
    written_field<&RE::market>("market", "string"),
    // The event leaves an absent rank out; the stored alert writes null.
    written_unless_none<&RE::from>("from", "number | null"),
    written_unless_none<&RE::to>("to", "number | null"),
    written_field<&RE::alert_id>("alertId", "string", kRequired,
                                 {" Stored alert id (matches `list_alerts`)."}),
    written_field<&RE::project_name>("projectName", "string"),
    written_field<&RE::phrase>(
        "phrase", "string", kRequired,
        {" Phrase checked in `market` (may differ from the keyword label)."}),
    written_field<&RE::kind>("kind", "RankAlertKind"),
    written_field<&RE::title>(
        "title", "string", kRequired,
        {" OS-notification-ready title, e.g. \"Habit Tracker · habit tracker\"."}),
    written_field<&RE::body>(
        "body", "string", kRequired,
        {" OS-notification-ready body, e.g. \"Entered the top 3: #5 → #2 in US\"."}),
    written_field<&RE::os_notification>(
        "osNotification", "boolean", kRequired,
        {" The user wants OS notifications for alerts (settings.alerts.osNotifications).",
         " The engine has already called `HostServices::notify` when true."}),
    written_field<&RE::at>("at", "string", kRequired, {" RFC 3339 time the alert was recorded."}),
};
// Fails the build if any member of the event has neither a JSON form nor a writer; kind passes
// only because json_enum_names for RankAlertKind is declared in rank_alerts.h.
static_assert(every_field_written(kRankAlertEvent));

// RankAlertKind is declared from kRankAlertKindNames, the same list that json_enum_names below
// gives to field_value.
constexpr Declaration kEventDeclarations[] = {
    record("StateChanged", kStateChanged),
    enumeration("RankAlertKind", kRankAlertKindNames),
    record("RankAlertEvent", kRankAlertEvent),
};

}  // namespace

// Each accessor returns a span over its static table, so the spans stay valid for the whole
// program.
std::span<const Declaration> action_argument_declarations() {
  return kArgumentDeclarations;
}
std::span<const Declaration> credential_declarations() {
  return kCredentialDeclarations;
}
std::span<const Declaration> event_declarations() {
  return kEventDeclarations;
}

// field_value indexes this list by the enumeration's value, so the names must stay in
// RankAlertKind's declaration order: Up, value 4, is written as "up".
std::span<const std::string_view> json_enum_names(quor_core::json::Tag<RankAlertKind>) {
  return kRankAlertKindNames;
}

// An absent from or to leaves its key out, through written_unless_none.
nlohmann::json to_value(const RankAlertEvent& event) {
  return write_fields(kRankAlertEvent, &event);
}

namespace json = quor_core::json;

// reader_of builds one static descriptor per table the first time it is asked for and returns that
// same one on every later call; the name given here is the one the reader's type errors print.
const json::RecordDescriptor& json_record(json::Tag<AppleConsoleCredentials>) {
  return reader_of<kAppleConsole>("struct variant ConsoleCredentials::Apple");
}
const json::RecordDescriptor& json_record(json::Tag<GoogleConsoleCredentials>) {
  return reader_of<kGoogleConsole>("struct variant ConsoleCredentials::Google");
}
const json::RecordDescriptor& json_record(json::Tag<AppleAdsCredentials>) {
  return reader_of<kAppleAds>("struct variant PopularityCredentials::AppleAds");
}
const json::RecordDescriptor& json_record(json::Tag<GoogleAdsPlannerCredentials>) {
  return reader_of<kGoogleAdsPlanner>("struct variant PopularityCredentials::GoogleAdsPlanner");
}
const json::RecordDescriptor& json_record(json::Tag<ImportedCredentials>) {
  return reader_of<kImported>("struct variant PopularityCredentials::Imported");
}

}  // namespace engine::api
