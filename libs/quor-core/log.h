#pragma once

// The one structured logger. Events carry a level, a target named after the
// module path ("storage::db", "netkit::client"), a fixed English message and
// optional fields:
//
//   log::info("storage::db", "requeued interrupted jobs", {{"count", "3"}});
//
// Never pass a secret as a message or a field.
#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quor_core::log {

enum class Level { Trace, Debug, Info, Warn, Error };

struct Field {
  std::string_view key;
  std::string value;
};

struct Record {
  Level level;
  std::string target;
  std::string message;
  std::vector<std::pair<std::string, std::string>> fields;
};

// True when an event of this level and target passes the filter. Cheap and
// allocation-free, so callers may test it before building costly fields.
bool enabled(Level level, std::string_view target);

void write(Level level, std::string_view target, std::string_view message,
           std::initializer_list<Field> fields = {});

inline void trace(std::string_view t, std::string_view m, std::initializer_list<Field> f = {}) {
  write(Level::Trace, t, m, f);
}
inline void debug(std::string_view t, std::string_view m, std::initializer_list<Field> f = {}) {
  write(Level::Debug, t, m, f);
}
inline void info(std::string_view t, std::string_view m, std::initializer_list<Field> f = {}) {
  write(Level::Info, t, m, f);
}
inline void warn(std::string_view t, std::string_view m, std::initializer_list<Field> f = {}) {
  write(Level::Warn, t, m, f);
}
inline void error(std::string_view t, std::string_view m, std::initializer_list<Field> f = {}) {
  write(Level::Error, t, m, f);
}

// Configures the filter and colour from the environment: the directives of
// VANTORIUM_LOG (see log_filter.h), and ANSI colour unless NO_COLOR is set
// to a non-empty value. Before it the filter is "info" and colour is on.
// Called once at start-up, before other threads log.
void init_from_env();

// init_from_env() with the two values given; nullopt stands for unset. An
// unset or non-UTF-8 filter value gives "info", an empty one lets nothing
// pass, and one with any invalid directive is discarded for "info".
void init(std::optional<std::string_view> vantorium_log, std::optional<std::string_view> no_color);

// Replaces the filter with the given directives ("info", "storage=debug,
// netkit::client=trace"). Returns false, leaving "info" in force, when any
// directive is invalid. An empty text means no directives: nothing passes.
bool set_filter(std::string_view directives);

// Tests: every record that passes the filter is also handed to `observer`
// (nullptr removes it), on the logging thread.
void set_observer(std::function<void(const Record&)> observer);

}  // namespace quor_core::log
