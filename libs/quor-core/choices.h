#pragma once

// The closed choices that actions carry, the settings keep and the database
// stores, defined once so that no layer converts one copy into another.
// Each has its names in declaration order: the texts on the wire and in the
// database, and the order in which reading errors list them.
#include <array>
#include <cstdint>
#include <span>
#include <string_view>

namespace quor_core {

namespace json {
template <typename T>
struct Tag;
}  // namespace json

// How often a project is checked on its own; Inherit takes the app's default.
enum class CheckSchedule : std::uint8_t { Inherit, Off, Daily, Weekly, Biweekly, Monthly };
inline constexpr std::array<std::string_view, 6> kCheckScheduleNames = {
    "inherit", "off", "daily", "weekly", "biweekly", "monthly"};

// Whose app a project follows; a brainstorm project has none yet.
enum class ProjectKind : std::uint8_t { Mine, Competitor, Brainstorm };
inline constexpr std::array<std::string_view, 3> kProjectKindNames = {"mine", "competitor",
                                                                      "brainstorm"};

// How a keyword came onto the board.
enum class KeywordSource : std::uint8_t { Console, Ai, Manual, Import };
inline constexpr std::array<std::string_view, 4> kKeywordSourceNames = {"console", "ai", "manual",
                                                                        "import"};

// Where a keyword sits on the board: a listing phrase or an idea.
enum class KeywordSection : std::uint8_t { Listing, Idea };
inline constexpr std::array<std::string_view, 2> kKeywordSectionNames = {"listing", "idea"};

// "astro" is another keyword tool's local database.
enum class ImportFormat : std::uint8_t { Astro, Csv };
inline constexpr std::array<std::string_view, 2> kImportFormatNames = {"astro", "csv"};

// Whether alerts go out as they are raised or once a day.
enum class AlertDigest : std::uint8_t { Instant, Daily };
inline constexpr std::array<std::string_view, 2> kAlertDigestNames = {"instant", "daily"};

// The AI back ends the system can run (the ai component's providers).
enum class AiProviderId : std::uint8_t { ClaudeCode, Codex, OpenCode, Ollama };
inline constexpr std::array<std::string_view, 4> kAiProviderIdNames = {"claude_code", "codex",
                                                                       "opencode", "ollama"};

// Which assistant of a project: the keyword board's or the optimizer's.
enum class AssistantScope : std::uint8_t { Keywords, Optimizer };
inline constexpr std::array<std::string_view, 2> kAssistantScopeNames = {"keywords", "optimizer"};

// The names above, for the record reader.
std::span<const std::string_view> json_enum_names(json::Tag<CheckSchedule>);
std::span<const std::string_view> json_enum_names(json::Tag<KeywordSection>);
std::span<const std::string_view> json_enum_names(json::Tag<ImportFormat>);
std::span<const std::string_view> json_enum_names(json::Tag<AlertDigest>);
std::span<const std::string_view> json_enum_names(json::Tag<AiProviderId>);
std::span<const std::string_view> json_enum_names(json::Tag<AssistantScope>);

}  // namespace quor_core
