#pragma once

// The logger's per-target level filter, read from directives in the usual
// env-filter syntax: comma-separated entries, each
//   a level        "info"           every target at that level and above
//   a target       "storage::db"    that target at every level
//   target=level   "netkit=debug"   that target at that level and above
// Levels are trace, debug, info, warn, error or off in any letter case, or
// the digits 0 (off) to 5 (trace). A target covers every target it is a
// prefix of ("storage" covers "storage::db"); the longest covering target
// decides, a bare level only when none covers. A later entry for the same
// target replaces an earlier one.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "quor-core/log.h"

namespace quor_core::log {

class Filter {
 public:
  // The filter of `directives`; nothing when any directive is invalid. The
  // empty text gives a filter without directives, which lets nothing pass.
  static std::optional<Filter> parse(std::string_view directives);

  bool enables(Level level, std::string_view target) const;

  // A level above Error: nothing passes.
  static constexpr int kOff = static_cast<int>(Level::Error) + 1;

  // The most verbose level any directive lets through, as int: events below
  // it are refused without looking at their target.
  int min_level() const { return min_level_; }

 private:
  struct Directive {
    std::string target;  // empty: every target
    int min_level;       // a Level as int, or kOff
  };

  void add(Directive directive);

  std::vector<Directive> directives_;  // longest target first
  int min_level_ = kOff;
};

}  // namespace quor_core::log
