/*
 * Tests the Settings record's JSON form. from_value reads either an object or a positional array
 * and reports the first problem as one message naming the field, variant, type or length it
 * expected. to_value writes the members in declaration order, and the result must match the
 * declared API shapes. Market-list parsing and the merge used before a save are tested too.
 */
#include "engine/settings/settings.h"

#include <gtest/gtest.h>

#include <span>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/base/market_list.h"
#include "engine/settings/merge_settings.h"
#include "libs/engine/tests/api_decl_json.h"

namespace engine::settings {
namespace {

using nlohmann::json;

// ordered_json keeps to_value's member order, which the array-form test relies on; apple is given
// us so the markets are not all empty.
nlohmann::ordered_json ordered_defaults() {
  Settings settings;
  settings.default_markets = {{"apple", {"us"}}, {"google", {}}};
  return settings.to_value();
}

// Plain json sorts keys, which is fine wherever only member names matter.
json defaults_value() {
  return ordered_defaults();
}

std::string read_error(const json& value) {
  auto read = Settings::from_value(value);
  // A successful read yields the "(read)" marker, so a case that expected an error shows that
  // nothing failed.
  return read ? "(read)" : read.error().message();
}

struct MemberCase {
  std::string member;
  // The error text to expect from reading the defaults with just this member changed.
  std::string value;  // JSON text; empty: the member is left out
  std::string error;
};

TEST(SettingsRecord, ReadingErrorsNameWhatWasWrong) {
  // One member is changed per case against otherwise valid defaults. 4294967296 is one past the
  // largest u32, and -1 is refused as well. A two-element alerts array fails with a message
  // quoting six elements, though four suffice further down.
  const std::vector<MemberCase> cases = {
      {"theme", "", "missing field `theme`"},
      {"theme", R"("blue")", "unknown variant `blue`, expected one of `system`, `light`, `dark`"},
      {"checkSpeed", R"("Fast")", "unknown variant `Fast`, expected `normal` or `fast`"},
      {"checkSpeed", "{}", "invalid value: map, expected map with a single key"},
      {"checkSpeed", "1", "invalid type: integer `1`, expected string or map"},
      {"parallelApps", "2.0", "invalid type: floating point `2.0`, expected u32"},
      {"parallelApps", "4294967296", "invalid value: integer `4294967296`, expected u32"},
      {"parallelApps", "-1", "invalid value: integer `-1`, expected u32"},
      {"parallelApps", R"("2")", "invalid type: string \"2\", expected u32"},
      {"blurMode", "null", "invalid type: null, expected a boolean"},
      {"assistantAutoRunChecks", "null", "invalid type: null, expected a boolean"},
      {"aiModel", "5", "invalid type: integer `5`, expected a string"},
      {"aiProvider", R"("gpt")",
       "unknown variant `gpt`, expected one of `claude_code`, `codex`, `opencode`, `ollama`"},
      {"defaultMarkets", "[]", "invalid type: sequence, expected a map"},
      {"defaultMarkets", R"({"apple": "us"})", "invalid type: string \"us\", expected a sequence"},
      {"defaultMarkets", R"({"apple": [1]})", "invalid type: integer `1`, expected a string"},
      {"alerts", "null", "invalid type: null, expected struct AlertSettings"},
      {"alerts", R"({"enabled": true})", "missing field `threshold`"},
      {"alerts", "[true, 3]", "invalid length 2, expected struct AlertSettings with 6 elements"},
      {"alerts", "[true, 3, false, 50, true, true, true]",
       "invalid length 7, expected fewer elements in array"},
  };
  for (const MemberCase& c : cases) {
    json value = defaults_value();
    if (c.value.empty()) {
      value.erase(c.member);
    } else {
      value[c.member] = json::parse(c.value);
    }
    EXPECT_EQ(read_error(value), c.error) << c.member << " = " << c.value;
  }
  // A top-level value that is neither an object nor an array is refused as a whole.
  EXPECT_EQ(read_error(nullptr), "invalid type: null, expected struct Settings");
  EXPECT_EQ(read_error("x"), "invalid type: string \"x\", expected struct Settings");
}

TEST(SettingsRecord, TheArrayFormHolds18Or19Elements) {
  const nlohmann::ordered_json members = ordered_defaults();
  json array = json::array();
  // Builds the positional form from the 19 defaults in declaration order; index 18 is
  // assistantAutoRunChecks.
  for (const auto& member : members.items()) array.push_back(json(member.value()));
  array[18] = true;
  EXPECT_TRUE(Settings::from_value(array)->assistant_auto_run_checks);

  // With 18 elements, the trailing optional member falls back to false.
  array.erase(18);
  EXPECT_FALSE(Settings::from_value(array)->assistant_auto_run_checks);
  array.push_back(false);
  array.push_back(false);
  // Twenty elements is one too many.
  EXPECT_EQ(read_error(array), "invalid length 20, expected fewer elements in array");
  array.erase(18);
  array.erase(18);
  // Seventeen elements also drops onboarded, which is required, so the message quotes the full 19.
  array.erase(17);
  EXPECT_EQ(read_error(array), "invalid length 17, expected struct Settings with 19 elements");
}

TEST(SettingsRecord, AbsentOptionalMembersTakeTheirDefaultsAndUnknownOnesAreSkipped) {
  json value = defaults_value();
  value.erase("assistantAutoRunChecks");
  value.erase("aiModel");
  value["foo"] = "bar";
  // The single-key map form of checkSpeed reads the same as the string "fast".
  value["checkSpeed"] = {{"fast", nullptr}};
  // Alerts with the two cross flags left out; both default to true.
  value["alerts"] = json::parse(R"({"enabled": true, "threshold": 3, "osNotifications": false,
                                    "onlyTop": 50})");
  const auto read = Settings::from_value(value);
  ASSERT_TRUE(read) << read.error().message();
  EXPECT_FALSE(read->assistant_auto_run_checks);
  EXPECT_EQ(read->ai_model, std::nullopt);
  EXPECT_EQ(read->check_speed, CheckSpeed::Fast);
  const AlertSettings alerts{.enabled = true,
                             .threshold = 3,
                             .os_notifications = false,
                             .only_top = 50,
                             .cross_top3 = true,
                             .cross_top10 = true};
  EXPECT_EQ(read->alerts, alerts);
  // A positional array of the first four alert members reads the same as the object.
  EXPECT_EQ(AlertSettings::from_value(json::parse("[true, 3, false, 50]")), alerts);
}

TEST(SettingsRecord, WritesEveryMemberInOrderAndReadsItBack) {
  Settings settings;
  settings.theme = Theme::Dark;
  settings.check_schedule = quor_core::CheckSchedule::Weekly;
  settings.default_markets = {{"apple", {"us", "gb"}}, {"google", {"de"}}};
  settings.ai_provider = quor_core::AiProviderId::ClaudeCode;
  settings.ai_model = "opus";
  settings.ai_binary_path = "/opt/claude";
  settings.alerts.threshold = 10;
  settings.update_channel = UpdateChannel::Beta;
  settings.assistant_auto_run_checks = true;

  const nlohmann::ordered_json value = settings.to_value();
  EXPECT_EQ(value.dump(),
            R"({"theme":"dark","checkSchedule":"weekly","checkSpeed":"normal","parallelApps":2,)"
            R"("defaultMarkets":{"apple":["us","gb"],"google":["de"]},"metricDriver":"estimate",)"
            R"("cellDisplay":"rank","aiProvider":"claude_code","aiModel":"opus",)"
            R"("aiBinaryPath":"/opt/claude","aiEffort":"medium","aiConcurrency":2,)"
            R"("aiFallback":true,"alerts":{"enabled":true,"threshold":10,"osNotifications":true,)"
            R"("onlyTop":100,"crossTop3":true,"crossTop10":true},"blurMode":false,)"
            R"("updateChannel":"beta","autoUpdate":true,"onboarded":false,)"
            R"("assistantAutoRunChecks":true})");
  // The round trip returns an equal record.
  EXPECT_EQ(Settings::from_value(json(value)), settings);
  // Checks both the written and the default values against the declared shapes of Settings and
  // AlertSettings.
  EXPECT_TRUE(api::matches_declaration("Settings", json(value)));
  EXPECT_TRUE(api::matches_declaration("Settings", defaults_value()));
  EXPECT_TRUE(api::matches_declaration("AlertSettings", json(value["alerts"])));
}

TEST(MarketList, NormalisesCodesAndRefusesUnknownOnesAsWritten) {
  // The default markets name the store as messages do.
  const auto parse_market_list = [](quor_core::Store store, std::span<const std::string> codes) {
    // Error messages name the store by its display name, as the Google case below shows.
    return engine::parse_market_list(store, codes, quor_core::store_display_name(store));
  };
  // Codes are trimmed and lowercased, and duplicates are dropped in first-seen order: " US", "us",
  // "GB " become us, gb.
  const std::vector<std::string> apple = {" US", "us", "GB "};
  EXPECT_EQ(parse_market_list(quor_core::Store::Apple, apple),
            (std::vector<std::string>{"us", "gb"}));
  EXPECT_EQ(parse_market_list(quor_core::Store::Apple, {}), std::vector<std::string>{});
  const std::vector<std::string> google = {"us", " ZZ "};
  // The refused code is quoted as given, with its spaces kept.
  EXPECT_EQ(parse_market_list(quor_core::Store::Google, google).error(),
            ApiError::invalid_input("unknown Google market \" ZZ \""));
  // China is an App Store market only.
  const std::vector<std::string> china = {"cn"};
  // cn is accepted for the Apple store but refused for Google.
  EXPECT_TRUE(parse_market_list(quor_core::Store::Apple, china));
  EXPECT_EQ(parse_market_list(quor_core::Store::Google, china).error().message,
            "unknown Google market \"cn\"");
}

TEST(MergeSettings, ObjectsMergeDeeplyAndMarketsOneLevel) {
  const json base = json::parse(R"({"a": {"x": 1, "y": 2}, "defaultMarkets": {"apple": ["us"],
      "google": ["de"]}, "list": [1, 2]})");
  const json incoming = json::parse(R"({"a": {"y": 3, "z": 4}, "defaultMarkets": {"apple":
      ["gb"]}, "list": [3], "new": null})");
  // Nested objects merge key by key and arrays are replaced whole. A null in the incoming value is
  // kept as a value, not treated as a deletion. defaultMarkets merges one level, so apple is
  // replaced and google kept.
  EXPECT_EQ(merge_settings_value(base, incoming), json::parse(R"({"a": {"x": 1, "y": 3, "z": 4},
      "defaultMarkets": {"apple": ["gb"], "google": ["de"]}, "list": [3], "new": null})"));
  // A non-object incoming value replaces the base outright.
  EXPECT_EQ(merge_settings_value(base, json::array()), json::array());
  // A non-object defaultMarkets likewise replaces the base's markets instead of merging.
  EXPECT_EQ(merge_settings_value(json::parse(R"({"defaultMarkets": {"apple": []}})"),
                                 json::parse(R"({"defaultMarkets": 5})")),
            json::parse(R"({"defaultMarkets": 5})"));
}

}  // namespace
}  // namespace engine::settings
