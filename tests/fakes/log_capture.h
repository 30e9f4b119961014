#pragma once

// Records every log event while alive, for tests that check what was logged.
// Events come from any thread (a job's, a worker's), and one that was being
// logged as the capture ended lands in its records, never in freed memory.
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "quor-core/log.h"

namespace fakes {

class LogCapture {
 public:
  LogCapture();
  ~LogCapture();
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  // The records with this message, in order.
  std::vector<quor_core::log::Record> with_message(std::string_view message) const;

 private:
  struct Records {
    std::mutex mutex;
    std::vector<quor_core::log::Record> list;
  };

  const std::shared_ptr<Records> records_ = std::make_shared<Records>();
};

// The value of a field of a log record, or "" when absent.
std::string field(const quor_core::log::Record& record, std::string_view key);

}  // namespace fakes
