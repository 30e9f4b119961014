#include "quor-core/log_filter.h"

#include <algorithm>
#include <array>

#include "quor-core/text/ascii.h"

namespace quor_core::log {
namespace {

constexpr int kTrace = static_cast<int>(Level::Trace);
constexpr int kOff = Filter::kOff;

// A level name or digit as the lowest level that passes (kOff for "off").
std::optional<int> parse_level(std::string_view text) {
  static constexpr std::array<std::string_view, 6> kNames = {"trace", "debug", "info",
                                                             "warn",  "error", "off"};
  for (std::size_t i = 0; i < kNames.size(); ++i) {
    if (equals_ignoring_ascii_case(text, kNames[i])) return static_cast<int>(i);
  }
  // "0" is off and "5" is trace: the digit counts how much passes.
  if (text.size() == 1 && text[0] >= '0' && text[0] <= '5') return kOff - (text[0] - '0');
  return std::nullopt;
}

// Targets are module paths: word characters, "::" and "-".
bool is_target(std::string_view text) {
  return !text.empty() && std::ranges::all_of(text, [](char c) {
    return is_ascii_alnum(c) || c == '_' || c == ':' || c == '-';
  });
}

}  // namespace

std::optional<Filter> Filter::parse(std::string_view directives) {
  Filter filter;
  while (!directives.empty()) {
    const auto comma = directives.find(',');
    const std::string_view entry = directives.substr(0, comma);
    directives = comma == std::string_view::npos ? "" : directives.substr(comma + 1);
    if (entry.empty()) continue;  // "info,,warn" has two directives

    if (const auto level = parse_level(entry)) {
      filter.add({"", *level});
      continue;
    }
    const auto equals = entry.find('=');
    const std::string_view target = entry.substr(0, equals);
    if (!is_target(target)) return std::nullopt;
    int level = kTrace;  // a bare target, or "target=", lets everything through
    if (equals != std::string_view::npos && equals + 1 < entry.size()) {
      const auto parsed = parse_level(entry.substr(equals + 1));
      if (!parsed) return std::nullopt;
      level = *parsed;
    }
    filter.add({std::string(target), level});
  }
  return filter;
}

void Filter::add(Directive directive) {
  auto same = std::ranges::find(directives_, directive.target, &Directive::target);
  if (same != directives_.end()) {
    same->min_level = directive.min_level;
  } else {
    // Keep the longest targets first so that the first match is the most specific.
    auto at = std::ranges::find_if(
        directives_, [&](const Directive& d) { return d.target.size() < directive.target.size(); });
    directives_.insert(at, std::move(directive));
  }
  min_level_ = kOff;
  for (const Directive& d : directives_) min_level_ = std::min(min_level_, d.min_level);
}

bool Filter::enables(Level level, std::string_view target) const {
  for (const Directive& d : directives_) {
    if (target.starts_with(d.target)) return static_cast<int>(level) >= d.min_level;
  }
  return false;
}

}  // namespace quor_core::log
