// Memory of the store-analytics report readers on reports far larger than
// any real one: an App Store Connect segment of 1.5 MB of gzip that unpacks
// to 250 MB (in two gzip members), and Play store-performance files of
// 32 MiB (rows, and one line of commas). The counter "peak_MB" is the
// process's peak resident memory above what it held before the read; the
// readers fold as they stream, so it stays far below the report's size.
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <chrono>
#include <cstdlib>
#include <iostream>
#include <string>

#include "bench/proc_status.h"
#include "console-apple/report_segment.h"
#include "console-apple/report_table.h"
#include "console-google/reports.h"

namespace {

using namespace std::chrono;

// `text` as one gzip member.
std::string gzip(const std::string& text) {
  z_stream z{};
  deflateInit2(&z, 9, Z_DEFLATED, 16 + MAX_WBITS, 9, Z_DEFAULT_STRATEGY);
  std::string out(deflateBound(&z, text.size()), '\0');
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
  z.avail_in = static_cast<uInt>(text.size());
  z.next_out = reinterpret_cast<Bytef*>(out.data());
  z.avail_out = static_cast<uInt>(out.size());
  if (deflate(&z, Z_FINISH) != Z_STREAM_END) std::abort();
  out.resize(z.total_out);
  deflateEnd(&z);
  return out;
}

// 125 MB of engagement rows over 180 days, five sources and 175
// territories, repeated: the sums stay at their real size while the text
// grows.
std::string engagement_half() {
  static const char* kSources[] = {"App Store Search", "App Store Browse", "Web Referrer",
                                   "App Referrer", "Institutional Purchase"};
  std::string rows;
  for (int day = 0; rows.size() < 125'000'000; day = (day + 1) % 180) {
    const auto date = year_month_day(sys_days(2025y / January / 1) + days(day));
    char text[16];
    std::snprintf(text, sizeof text, "%04d-%02u-%02u", static_cast<int>(date.year()),
                  static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()));
    for (int territory = 0; territory < 175; ++territory) {
      for (const char* source : kSources) {
        rows += std::string(text) + "\tImpression\t" + source + "\t" +
                static_cast<char>('A' + territory / 26) + static_cast<char>('A' + territory % 26) +
                "\t12\n";
      }
    }
  }
  return rows;
}

const std::string& segment() {
  static const std::string bytes = [] {
    const std::string half = engagement_half();
    std::string two = gzip("Date\tEvent\tSource Type\tTerritory\tCounts\n" + half) + gzip(half);
    std::cerr << "segment: " << two.size() / 1'000'000.0 << " MB of gzip unpacking to "
              << (half.size() * 2) / 1'000'000.0 << " MB\n";
    return two;
  }();
  return bytes;
}

void BM_AscSegmentFold(benchmark::State& state) {
  const std::string& bytes = segment();
  std::size_t sums = 0;
  double peak = 0;
  for (auto _ : state) {
    const double before = bench::status_mb("VmRSS");
    bench::reset_peak_memory();
    console_apple::AnalyticsAccumulator accumulator;
    console_apple::ReportFold fold(accumulator, console_apple::ReportKind::Engagement);
    const auto read = console_apple::read_report_segment(
        bytes, std::size_t{512} << 20, [&](std::string_view line) { fold.add_line(line); });
    if (!read) std::abort();
    sums = accumulator.rows().size();
    peak = bench::status_mb("VmHWM") - before;
  }
  state.counters["sums"] = static_cast<double>(sums);
  state.counters["peak_MB"] = peak;
}
BENCHMARK(BM_AscSegmentFold)->Unit(benchmark::kMillisecond)->Iterations(1);

void play_fold(benchmark::State& state, const std::string& text) {
  std::size_t rows = 0;
  double peak = 0;
  for (auto _ : state) {
    const double before = bench::status_mb("VmRSS");
    bench::reset_peak_memory();
    rows = console_google::parse_store_performance_csv(text, 2025y / March / 1, 2025y / March / 31)
               .size();
    peak = bench::status_mb("VmHWM") - before;
  }
  state.counters["rows"] = static_cast<double>(rows);
  state.counters["peak_MB"] = peak;
}

void BM_PlayReportRows(benchmark::State& state) {
  std::string text = "Date,Country,Store listing visitors,Store listing acquisitions\n";
  for (int i = 0; text.size() < (std::size_t{32} << 20) - 64; ++i) {
    text += "2025-03-" + std::to_string(10 + i % 20) + "," +
            static_cast<char>('A' + (i / 20) % 26) + static_cast<char>('A' + i % 26) + ",3,1\n";
  }
  play_fold(state, text);
}
BENCHMARK(BM_PlayReportRows)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_PlayReportCommas(benchmark::State& state) {
  const std::string text = "Date,Country,Store listing visitors,Store listing acquisitions\n" +
                           std::string((std::size_t{32} << 20) - 80, ',') + "\n";
  play_fold(state, text);
}
BENCHMARK(BM_PlayReportCommas)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
