#pragma once

// The enumerations of the settings record with their names, in declaration
// order: the order in which reading errors list them. The API declarations
// take their names from here.
#include <cstdint>
#include <span>
#include <string_view>

namespace quor_core::json {
template <typename T>
struct Tag;
}  // namespace quor_core::json

namespace engine::api {

enum class Theme : std::uint8_t { System, Light, Dark };
// "fast" finishes checks sooner and is more likely to be throttled.
enum class CheckSpeed : std::uint8_t { Normal, Fast };
// What drives colours, verdicts and opportunity; phrases without
// popularity data fall back to the estimate.
enum class MetricDriver : std::uint8_t { Estimate, Popularity };
// What a board cell shows.
enum class CellDisplay : std::uint8_t { Rank, Estimate, Popularity };
enum class Effort : std::uint8_t { Low, Medium, High };
enum class UpdateChannel : std::uint8_t { Stable, Beta };

inline constexpr std::string_view kThemeNames[] = {"system", "light", "dark"};
inline constexpr std::string_view kCheckSpeedNames[] = {"normal", "fast"};
inline constexpr std::string_view kMetricDriverNames[] = {"estimate", "popularity"};
inline constexpr std::string_view kCellDisplayNames[] = {"rank", "estimate", "popularity"};
inline constexpr std::string_view kEffortNames[] = {"low", "medium", "high"};
inline constexpr std::string_view kUpdateChannelNames[] = {"stable", "beta"};

using EnumNames = std::span<const std::string_view>;

EnumNames json_enum_names(quor_core::json::Tag<Theme>);
EnumNames json_enum_names(quor_core::json::Tag<CheckSpeed>);
EnumNames json_enum_names(quor_core::json::Tag<MetricDriver>);
EnumNames json_enum_names(quor_core::json::Tag<CellDisplay>);
EnumNames json_enum_names(quor_core::json::Tag<Effort>);
EnumNames json_enum_names(quor_core::json::Tag<UpdateChannel>);

}  // namespace engine::api
