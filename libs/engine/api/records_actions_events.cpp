// The types of action fields (besides the action union itself) and the
// event payloads.
#include "engine/api/action_enums.h"
#include "engine/api/declaration_groups.h"
#include "engine/api/record_enums.h"
#include "quor-core/choices.h"

namespace engine::api {
namespace {

constexpr Declaration kArgumentDeclarations[] = {
    enumeration("AddKind", kAddKindNames),
    enumeration("KeywordSection", quor_core::kKeywordSectionNames),
    enumeration("ExportFormat", kExportFormatNames),
};

constexpr Field kAppleConsole[] = {
    {"keyId", "string"},
    {"issuerId", "string"},
    {"privateKeyPem", "string"},
    {"label", "string", kOptional},
};

constexpr Field kGoogleConsole[] = {
    {"serviceAccountJson", "string"},
    {"packageNames", "Array<string>"},
    {"label", "string", kOptional},
};

constexpr Variant kConsoleCredentials[] = {
    {"apple", kAppleConsole},
    {"google", kGoogleConsole},
};

constexpr Field kAppleAds[] = {
    {"clientId", "string"},
    {"teamId", "string"},
    {"keyId", "string"},
    {"privateKeyPem", "string"},
    {"orgId",
     "string",
     kOptional,
     {" Apple Ads account (org) id; optional when only one is visible."}},
};

constexpr Field kGoogleAdsPlanner[] = {
    {"developerToken", "string"},
    {"customerId", "string"},
    {"refreshToken", "string"},
    {"oauthClientId",
     "string",
     kRequired,
     {" Extension: OAuth installed-app client used to refresh the token."}},
    {"oauthClientSecret", "string"},
    {"loginCustomerId", "string", kOptional},
};

constexpr Field kImported[] = {
    {"fileName", "string"},
    {"content", "string"},
    {"store", "Store", kOptional, {" Extension: store the export describes (default apple)."}},
};

constexpr Variant kPopularityCredentials[] = {
    {"apple_ads", kAppleAds},
    {"google_ads_planner", kGoogleAdsPlanner},
    {"imported", kImported},
};

constexpr Declaration kCredentialDeclarations[] = {
    tagged_union("ConsoleCredentials", "store", kConsoleCredentials),
    tagged_union("PopularityCredentials", "source", kPopularityCredentials),
};

constexpr Field kStateChanged[] = {
    {"projectIds",
     "Array<string> | null",
     kRequired,
     {" Projects whose board changed; empty/absent = refetch the snapshot."}},
};

constexpr Field kRankAlertEvent[] = {
    {"projectId", "string"},
    {"keyword", "string"},
    {"market", "string"},
    {"from", "number | null"},
    {"to", "number | null"},
    {"alertId", "string", kRequired, {" Stored alert id (matches `list_alerts`)."}},
    {"projectName", "string"},
    {"phrase",
     "string",
     kRequired,
     {" Phrase checked in `market` (may differ from the keyword label)."}},
    {"kind", "RankAlertKind"},
    {"title",
     "string",
     kRequired,
     {" OS-notification-ready title, e.g. \"Habit Tracker · habit tracker\"."}},
    {"body",
     "string",
     kRequired,
     {" OS-notification-ready body, e.g. \"Entered the top 3: #5 → #2 in US\"."}},
    {"osNotification",
     "boolean",
     kRequired,
     {" The user wants OS notifications for alerts (settings.alerts.osNotifications).",
      " The engine has already called `HostServices::notify` when true."}},
    {"at", "string", kRequired, {" RFC 3339 time the alert was recorded."}},
};

constexpr Declaration kEventDeclarations[] = {
    record("StateChanged", kStateChanged),
    enumeration("RankAlertKind", kRankAlertKindNames),
    record("RankAlertEvent", kRankAlertEvent),
};

}  // namespace

std::span<const Declaration> action_argument_declarations() {
  return kArgumentDeclarations;
}
std::span<const Declaration> credential_declarations() {
  return kCredentialDeclarations;
}
std::span<const Declaration> event_declarations() {
  return kEventDeclarations;
}

}  // namespace engine::api
