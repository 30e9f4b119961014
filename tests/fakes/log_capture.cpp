/*
 * Installs a log observer that appends each record to a mutex-guarded list; the lambda holds its
 * own shared_ptr, so a record logged during destruction still has live storage.
 */
#include "tests/fakes/log_capture.h"

namespace fakes {

LogCapture::LogCapture() {
  quor_core::log::set_observer([records = records_](const quor_core::log::Record& record) {
    std::lock_guard lock(records->mutex);
    records->list.push_back(record);
  });
}

LogCapture::~LogCapture() {
  quor_core::log::set_observer(nullptr);
}

std::vector<quor_core::log::Record> LogCapture::with_message(std::string_view message) const {
  std::vector<quor_core::log::Record> found;
  std::lock_guard lock(records_->mutex);
  for (const auto& record : records_->list) {
    // The whole message must match exactly.
    if (record.message == message) found.push_back(record);
  }
  return found;
}

std::string field(const quor_core::log::Record& record, std::string_view key) {
  for (const auto& [k, v] : record.fields) {
    if (k == key) return v;
  }
  return "";
}

}  // namespace fakes
