/*
 * Keeps one process-wide logger. A lazily built State holds the spdlog logger with a single
 * coloured stdout sink, the active Filter behind an atomic shared_ptr, that filter's lowest
 * passing level, and an optional observer guarded by a mutex. write first asks enabled, then
 * builds "target: message k=v" with control characters escaped, hands the line to spdlog and
 * passes the unescaped event to the observer. init and set_filter swap the filter through install,
 * and fall back to "info" when the directives are rejected.
 */
#include "quor-core/log.h"
#include "quor-core/text/utf8.h"

#include <fmt/format.h>
#include <spdlog/logger.h>
#include <spdlog/pattern_formatter.h>
#include <spdlog/sinks/ansicolor_sink.h>
#include <unicode/utf8.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <mutex>

#include "quor-core/log_filter.h"

namespace quor_core::log {
namespace {

using Observer = std::function<void(const Record&)>;
using Sink = spdlog::sinks::ansicolor_stdout_sink_mt;

// How the level reads in a line, padded to one width like the usual
// structured-logger output.
std::string_view level_label(spdlog::level::level_enum level) {
  // spdlog's critical and off levels also fall to "ERROR", though to_spdlog never produces them.
  switch (level) {
    case spdlog::level::trace:
      return "TRACE";
    case spdlog::level::debug:
      return "DEBUG";
    case spdlog::level::info:
      return " INFO";
    case spdlog::level::warn:
      return " WARN";
    default:
      return "ERROR";
  }
}

class LevelLabel final : public spdlog::custom_flag_formatter {
 public:
  void format(const spdlog::details::log_msg& msg, const std::tm&,
              spdlog::memory_buf_t& dest) override {
    // Each label is five characters wide, so messages line up.
    const std::string_view label = level_label(msg.level);
    dest.append(label.data(), label.data() + label.size());
  }
  std::unique_ptr<custom_flag_formatter> clone() const override {
    return std::make_unique<LevelLabel>();
  }
};

spdlog::level::level_enum to_spdlog(Level level) {
  switch (level) {
    case Level::Trace:
      return spdlog::level::trace;
    case Level::Debug:
      return spdlog::level::debug;
    case Level::Info:
      return spdlog::level::info;
    case Level::Warn:
      return spdlog::level::warn;
    case Level::Error:
      return spdlog::level::err;
  }
  // Reached only for a Level outside the five enumerators.
  return spdlog::level::err;
}

// One stdout sink: "2026-12-13T10:00:00.123456Z  INFO target: message k=v",
// the level in colour. The filter is ours, so spdlog passes everything.
std::shared_ptr<Sink> make_sink() {
  auto sink = std::make_shared<Sink>(spdlog::color_mode::always);
  sink->set_color(spdlog::level::trace, sink->magenta);
  sink->set_color(spdlog::level::debug, sink->blue);
  sink->set_color(spdlog::level::info, sink->green);
  sink->set_color(spdlog::level::warn, sink->yellow);
  sink->set_color(spdlog::level::err, sink->red);
  auto formatter = std::make_unique<spdlog::pattern_formatter>(spdlog::pattern_time_type::utc);
  // %^ and %$ bound the coloured part, '*' is the padded label, %f is microseconds and %v is the
  // line built by write.
  formatter->add_flag<LevelLabel>('*').set_pattern("%Y-%m-%dT%H:%M:%S.%fZ %^%*%$ %v");
  sink->set_formatter(std::move(formatter));
  return sink;
}

Filter info_filter() {
  // "info" is one of parse_level's names, so parse returns a filter and the dereference holds.
  return *Filter::parse("info");
}

struct State {
  // The logger is built from `sink`, which is declared before it and so initialised first. Putting
  // `logger` above `sink` would hand spdlog an empty pointer.
  State() : sink(make_sink()), logger("vantorium", sink) {
    // spdlog passes every level, so only our filter decides.
    logger.set_level(spdlog::level::trace);
    install(info_filter());
  }

  void install(Filter filter) {
    // This is the lowest level any directive lets through, so enabled can reject anything below it
    // without loading the filter.
    min_level.store(filter.min_level(), std::memory_order_relaxed);
    this->filter.store(std::make_shared<const Filter>(std::move(filter)));
  }

  // Checked first: most disabled events stop here without touching `filter`.
  std::atomic<int> min_level;
  std::atomic<std::shared_ptr<const Filter>> filter;
  std::shared_ptr<Sink> sink;
  spdlog::logger logger;  // thread-safe: its one sink locks per line
  std::mutex observer_mutex;
  std::shared_ptr<const Observer> observer;
};

State& state() {
  // Built on first use, with thread-safe static initialisation. Logging before init uses the
  // "info" filter with colour on.
  static State instance;
  return instance;
}

// Keeps an event on one line and its text inert on a terminal: control
// characters (line breaks, escape sequences) are written as escapes.
void append_escaped(fmt::memory_buffer& out, std::string_view text) {
  for (char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    // Printable ASCII and every byte from 0x80 up pass, so UTF-8 text stays readable. DEL and the
    // other control bytes are escaped, so ESC becomes \x1b.
    if (byte >= 0x20 && byte != 0x7f) {
      out.push_back(c);
    } else if (c == '\n') {
      fmt::format_to(std::back_inserter(out), "\\n");
    } else if (c == '\r') {
      fmt::format_to(std::back_inserter(out), "\\r");
    } else if (c == '\t') {
      fmt::format_to(std::back_inserter(out), "\\t");
    } else {
      fmt::format_to(std::back_inserter(out), "\\x{:02x}", byte);
    }
  }
}

std::shared_ptr<const Observer> current_observer() {
  State& s = state();
  std::lock_guard lock(s.observer_mutex);
  // Copies the pointer under the lock, so the observer runs outside it. The copy keeps the old
  // observer alive even if set_observer replaces it during the call.
  return s.observer;
}

void notify(const std::shared_ptr<const Observer>& observer, Level level, std::string_view target,
            std::string_view message, std::initializer_list<Field> fields) {
  // The observer receives the message and fields unescaped.
  Record record{level, std::string(target), std::string(message), {}};
  for (const Field& f : fields) record.fields.emplace_back(std::string(f.key), f.value);
  (*observer)(record);
}

std::optional<std::string_view> env(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr) return std::nullopt;
  return value;
}

}  // namespace

bool enabled(Level level, std::string_view target) {
  State& s = state();
  // Levels count up from Trace 0 to Error 4. Under "info" the stored minimum is 2, so Debug (1)
  // returns here.
  if (static_cast<int>(level) < s.min_level.load(std::memory_order_relaxed)) return false;
  // The loaded shared_ptr keeps this filter alive while enables runs, even if install replaces it
  // meanwhile.
  return s.filter.load()->enables(level, target);
}

void write(Level level, std::string_view target, std::string_view message,
           std::initializer_list<Field> fields) {
  if (!enabled(level, target)) return;
  fmt::memory_buffer line;
  // Only the message and field values pass through append_escaped; the target and the keys are
  // written as they are.
  fmt::format_to(std::back_inserter(line), "{}: ", target);
  append_escaped(line, message);
  for (const Field& f : fields) {
    fmt::format_to(std::back_inserter(line), " {}=", f.key);
    append_escaped(line, f.value);
  }
  state().logger.log(to_spdlog(level), std::string_view(line.data(), line.size()));
  // Only events that passed enabled reach the observer.
  if (auto observer = current_observer()) notify(observer, level, target, message, fields);
}

void init_from_env() {
  init(env("VANTORIUM_LOG"), env("NO_COLOR"));
}

void init(std::optional<std::string_view> vantorium_log, std::optional<std::string_view> no_color) {
  State& s = state();
  std::optional<Filter> filter;
  // Non-UTF-8 directives are treated as unset and give "info".
  if (vantorium_log && quor_core::utf8::is_valid(*vantorium_log))
    filter = Filter::parse(*vantorium_log);
  s.install(filter ? std::move(*filter) : info_filter());
  // A NO_COLOR that is not valid UTF-8 counts as unset.
  const bool colour = !(no_color && !no_color->empty() && quor_core::utf8::is_valid(*no_color));
  s.sink->set_color_mode(colour ? spdlog::color_mode::always : spdlog::color_mode::never);
}

bool set_filter(std::string_view directives) {
  std::optional<Filter> filter = Filter::parse(directives);
  // Rejected directives still replace the current filter, with "info".
  state().install(filter ? std::move(*filter) : info_filter());
  return filter.has_value();
}

void set_observer(std::function<void(const Record&)> observer) {
  State& s = state();
  std::lock_guard lock(s.observer_mutex);
  // An empty function is stored as nullptr, so write skips the observer.
  s.observer = observer ? std::make_shared<const Observer>(std::move(observer)) : nullptr;
}

}  // namespace quor_core::log
