#include "quor-core/log.h"

#include <cstdio>
#include <mutex>

namespace quor_core::log {
namespace {

std::mutex g_mutex;
std::function<void(const Record&)> g_observer;

const char* level_name(Level level) {
  switch (level) {
    case Level::Trace: return "TRACE";
    case Level::Debug: return "DEBUG";
    case Level::Info: return "INFO";
    case Level::Warn: return "WARN";
    case Level::Error: return "ERROR";
  }
  return "INFO";
}

}  // namespace

bool enabled(Level level, std::string_view) { return level >= Level::Info; }

void write(Level level, std::string_view target, std::string_view message,
           std::initializer_list<Field> fields) {
  if (!enabled(level, target)) return;
  Record record{level, std::string(target), std::string(message), {}};
  for (const auto& f : fields) record.fields.emplace_back(std::string(f.key), f.value);
  std::lock_guard lock(g_mutex);
  std::string line = std::string(level_name(level)) + " " + record.target + ": " + record.message;
  for (const auto& [k, v] : record.fields) line += " " + k + "=" + v;
  std::fprintf(stdout, "%s\n", line.c_str());
  if (g_observer) g_observer(record);
}

void init_from_env() {}

bool set_filter(std::string_view) { return true; }

void set_observer(std::function<void(const Record&)> observer) {
  std::lock_guard lock(g_mutex);
  g_observer = std::move(observer);
}

}  // namespace quor_core::log
