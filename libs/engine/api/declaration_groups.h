#pragma once

// The generated declarations of the API text, one group per theme, each in
// text order. Only declarations.cpp joins them; everyone else reads
// api_declarations().
#include <span>

#include "engine/api/declaration.h"

namespace engine::api {

std::span<const Declaration> market_declarations();    // MarketInfo .. Listing
std::span<const Declaration> error_declarations();     // McpClientId .. ApiError
std::span<const Declaration> project_declarations();   // Schedule .. Job
std::span<const Declaration> settings_declarations();  // AiProviderId .. Snapshot
std::span<const Declaration> console_declarations();   // ConsoleApp .. AiInstallSource
std::span<const Declaration>
provider_status_declarations();  // AiInstallation .. PopularityProviderStatus
std::span<const Declaration> assistant_declarations();         // RankAlert .. AssistantThread
std::span<const Declaration> file_declarations();              // NextVersion .. UpdateStatus
std::span<const Declaration> board_declarations();             // Point .. Board
std::span<const Declaration> term_declarations();              // MatchField .. TermDetail
std::span<const Declaration> optimizer_option_declarations();  // CoverageField .. CopyField
std::span<const Declaration> optimizer_state_declarations();   // PhraseDensity .. ListingPatch
std::span<const Declaration> action_argument_declarations();   // AddKind .. ExportFormat
std::span<const Declaration> analytics_declarations();  // AnalyticsSourceId .. StoreAnalytics
std::span<const Declaration> estimate_declarations();   // AlertDigest .. LocalizeEstimate
std::span<const Declaration>
credential_declarations();                          // ConsoleCredentials, PopularityCredentials
const Declaration& action_declaration();            // Action
std::span<const Declaration> event_declarations();  // StateChanged .. RankAlertEvent

}  // namespace engine::api
