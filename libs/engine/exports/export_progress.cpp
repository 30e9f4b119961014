/*
 * Throttles an export's progress log. The first report is due one monotonic second after
 * construction, and each logged report moves the next due time one second past that moment.
 */
#include "engine/exports/export_progress.h"

#include <utility>

#include "quor-core/log.h"

namespace engine::exports {
namespace {

constexpr std::string_view kProgressLog = "engine::exports";
constexpr std::chrono::seconds kReportEvery{1};

}  // namespace

ExportProgress::ExportProgress(const quor_core::Clock& clock, std::string file_name)
    : clock_(clock),
      file_name_(std::move(file_name)),
      next_report_(clock.monotonic_now() + kReportEvery) {}

void ExportProgress::advance(std::uint64_t done, std::uint64_t total) {
  const auto now = clock_.monotonic_now();
  // Calls before the due time return without logging, so calling this after every keyword costs
  // only one clock read.
  if (now < next_report_) return;
  next_report_ = now + kReportEvery;
  quor_core::log::info(
      kProgressLog, "export progress",
      {{"file", file_name_}, {"done", std::to_string(done)}, {"total", std::to_string(total)}});
}

}  // namespace engine::exports
