#include "tests/fakes/log_capture.h"

namespace fakes {

LogCapture::LogCapture() {
  quor_core::log::set_observer(
      [this](const quor_core::log::Record& record) { records_.push_back(record); });
}

LogCapture::~LogCapture() {
  quor_core::log::set_observer(nullptr);
}

std::vector<quor_core::log::Record> LogCapture::with_message(std::string_view message) const {
  std::vector<quor_core::log::Record> found;
  for (const auto& record : records_) {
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
