// The state of the AI providers and of the popularity sources.
#include <nlohmann/json.hpp>

#include "engine/api/declaration_groups.h"
#include "engine/api/provider_status.h"
#include "engine/api/record_fields.h"
#include "quor-core/json/store_names.h"

namespace engine::api {
namespace {

// Adapts ai::to_text to the writer form of a field, which takes the member by const reference.
std::string_view install_source_name(const ai::AiInstallSource& source) {
  return ai::to_text(source);
}

// Turns a provider id into its text form for the id key.
std::string_view provider_id_name(const ai::AiProviderId& id) {
  return ai::to_text(id);
}

// The provider's display name, from its id.
std::string_view provider_name(const ai::AiProviderId& id) {
  // The same id member feeds two keys: id through provider_id_name and name through this function.
  return ai::display_name(id);
}

// Delegates to the AiSetupStep overload of to_value. The step is written once for each entry of
// steps.
nlohmann::ordered_json step_value(const ai::AiSetupStep& step) {
  return to_value(step);
}

// The installation record is written only, and its source is written by name through
// install_source_name.
constexpr Field kAiInstallation[] = {
    written_field<&AiInstallationStatus::path>("path", "string"),
    written_field<&AiInstallationStatus::version>("version", "string | null"),
    written_field<&AiInstallationStatus::source, &install_source_name>("source", "AiInstallSource"),
    written_field<&AiInstallationStatus::active>("active", "boolean", kRequired,
                                                 {" The copy Vantorium uses."}),
};

// Installations are written one by one through kAiInstallation, and id appears twice, as its text
// and as its display name.
constexpr Field kAiProviderStatus[] = {
    written_field<&AiProviderStatus::id, &provider_id_name>("id", "AiProviderId"),
    written_field<&AiProviderStatus::installations, &nested<kAiInstallation, AiInstallationStatus>>(
        "installations", "Array<AiInstallation>", kRequired,
        {" Every installed copy found (PATH, installer dirs, desktop apps)."}),
    written_field<&AiProviderStatus::id, &provider_name>("name", "string"),
    written_field<&AiProviderStatus::installed>("installed", "boolean"),
    written_field<&AiProviderStatus::signed_in>("signedIn", "boolean"),
    written_field<&AiProviderStatus::ready>("ready", "boolean"),
    written_field<&AiProviderStatus::version>("version", "string | null"),
    written_field<&AiProviderStatus::models>("models", "Array<string>"),
    written_field<&AiProviderStatus::model>("model", "string | null"),
    written_field<&AiProviderStatus::latency_ms>("latencyMs", "number | null"),
    written_field<&AiProviderStatus::steps, &step_value>("steps", "Array<AiSetupStep>"),
    written_field<&AiProviderStatus::error>("error", "string | null"),
};

// Turns the source into its text form for the source key.
std::string_view source_name(const quor_core::PopularitySource& source) {
  return quor_core::to_text(source);
}

// The store a source measures (none for an imported file) and its label.
struct SourceText {
  // Empty when the source measures no store, which source_text gives for Imported.
  std::optional<quor_core::Store> store;
  std::string_view label;
};

// AppleAds maps to the Apple store and GoogleAdsPlanner to the Google store. Imported breaks out
// of the switch, and so does any value no case matches. Both end up with no store and the label
// "Imported file".
SourceText source_text(quor_core::PopularitySource source) {
  switch (source) {
    case quor_core::PopularitySource::AppleAds:
      return {quor_core::Store::Apple, "Apple Ads popularity"};
    case quor_core::PopularitySource::GoogleAdsPlanner:
      return {quor_core::Store::Google, "Google Ads (web search demand)"};
    case quor_core::PopularitySource::Imported:
      break;
  }
  return {std::nullopt, "Imported file"};
}

// A source with no store writes JSON null. Otherwise the store's text is written, for example
// "Apple" text for AppleAds.
nlohmann::ordered_json source_store(const quor_core::PopularitySource& source) {
  const std::optional<quor_core::Store> store = source_text(source).store;
  return store ? nlohmann::ordered_json(quor_core::to_text(*store)) : nullptr;
}

// The label for each source comes from the same switch, so store and label cannot drift apart.
std::string_view source_label(const quor_core::PopularitySource& source) {
  return source_text(source).label;
}

// The declaration's Market, which the text declares by hand.
constexpr Field kMarket[] = {
    written_field<&quor_core::Market::store>("store", "Store"),
    written_field<&quor_core::Market::country>("country", "string"),
};

using PS = PopularitySourceStatus;
// The one source member is written three times, as its name, its store and its label.
// lastFetchedAt goes through time_text, and unservedMarkets is written per element through
// kMarket.
constexpr Field kPopularityProviderStatus[] = {
    written_field<&PS::source, &source_name>("source", "PopularitySource"),
    written_field<&PS::source, &source_store>("store", "Store | null"),
    written_field<&PS::source, &source_label>("label", "string"),
    written_field<&PS::connected>("connected", "boolean"),
    written_field<&PS::account>("account", "string | null"),
    written_field<&PS::last_fetched_at, &time_text>("lastFetchedAt", "string | null"),
    written_field<&PS::error>("error", "string | null"),
    written_field<&PS::unserved_markets, &nested<kMarket, quor_core::Market>>(
        "unservedMarkets", "Array<Market>", kRequired,
        {" Markets the source said it does not serve when it was last asked for them."}),
};
// Stops the build if a field of either table has no writer.
static_assert(every_field_written(kMarket) && every_field_written(kPopularityProviderStatus));

// provider_status_declarations returns the records in this order.
constexpr Declaration kProviderStatusDeclarations[] = {
    record("AiInstallation", kAiInstallation),
    record("AiProviderStatus", kAiProviderStatus),
    record("PopularityProviderStatus", kPopularityProviderStatus),
};

}  // namespace

std::span<const Declaration> provider_status_declarations() {
  return kProviderStatusDeclarations;
}

// AI provider status is written in table order, while popularity status is written with sorted
// keys.
nlohmann::ordered_json to_value(const AiProviderStatus& status) {
  return write_fields_in_order(kAiProviderStatus, &status);
}

nlohmann::json to_value(const PopularitySourceStatus& status) {
  return write_fields(kPopularityProviderStatus, &status);
}

}  // namespace engine::api
