// The whole board of a large project (board_fixture.h) as the page opens
// it: get_board with its reads, cells, verdicts, summaries and competitors,
// then its reply text, written straight from the record (as the bridge
// does) and, for comparison, through a nlohmann value tree (as it did).
// BM_PeakMemory gives the process's peak resident memory during one
// get_board and its reply line (the text in the bridge's envelope). board_load_bench times the
// storage read alone.
#include <benchmark/benchmark.h>

#include <chrono>
#include <iostream>
#include <memory>
#include <string>

#include "bench/board_fixture.h"
#include "bench/must.h"
#include "bench/proc_status.h"
#include "engine/core/engine.h"
#include "engine/ipc/envelope.h"
#include "engine/views/board.h"
#include "engine/views/board_json.h"
#include "libs/engine/tests/board_tree_writer.h"
#include "platform/memory_secret_storage.h"
#include "quor-core/clock.h"

namespace {

using Clock = std::chrono::steady_clock;

// An engine on the fixture's database whose clock stands at noon of the
// fixture's day.
std::shared_ptr<engine::Engine> bench_engine() {
  static const std::shared_ptr<engine::Engine> built = [] {
    auto clock =
        std::make_shared<quor_core::ManualClock>(bench::kBoardDayMillis + 12 * 3600 * 1000);
    auto http = bench::must_ok(store_http::PacedHttpClient::build({}, clock));
    return bench::must_ok(
        engine::Engine::create(engine::EngineConfig{}, bench::board_fixture().db(), std::move(http),
                               std::make_shared<platform::MemorySecretStorage>()));
  }();
  return built;
}

engine::views::Board board(const engine::Engine& engine) {
  return bench::must_ok(engine::views::get_board(engine, std::to_string(bench::kBoardProject)));
}

void BM_GetBoard(benchmark::State& state) {
  // Built before the timed loop: the fixture is generated on first use.
  const auto engine = bench_engine();
  std::size_t cells = 0;
  for (auto _ : state) {
    const engine::views::Board b = board(*engine);
    cells = 0;
    for (const auto& section : b.sections) {
      for (const auto& row : section.rows) cells += row.cells.size();
    }
    benchmark::DoNotOptimize(b);
  }
  state.counters["cells"] = static_cast<double>(cells);
}

// The text written from the record and through a value tree, in turns.
void BM_BoardReplyTextVsTree(benchmark::State& state) {
  const engine::views::Board b = board(*bench_engine());
  double text_s = 0, tree_s = 0;
  std::size_t bytes = 0;
  for (auto _ : state) {
    auto start = Clock::now();
    const std::string text = engine::views::board_json_text(b);
    text_s += std::chrono::duration<double>(Clock::now() - start).count();
    start = Clock::now();
    const std::string tree = engine::testing::tree_of(b).dump();
    tree_s += std::chrono::duration<double>(Clock::now() - start).count();
    if (text != tree) {
      state.SkipWithError("the text differs from the tree's");
      return;
    }
    bytes = text.size();
  }
  const auto n = static_cast<double>(state.iterations());
  state.counters["text_ms"] = text_s / n * 1e3;
  state.counters["tree_ms"] = tree_s / n * 1e3;
  state.counters["ratio"] = text_s / tree_s;
  state.counters["bytes"] = static_cast<double>(bytes);
}

// The reply line of a get_board as the bridge writes it.
std::string reply_line(const engine::views::Board& b) {
  return engine::ipc::encode_response(1, engine::JsonText{engine::views::board_json_text(b)});
}

// What the bridge's get_board does: the record and its reply line.
void BM_GetBoardReply(benchmark::State& state) {
  const auto engine = bench_engine();
  std::size_t bytes = 0;
  for (auto _ : state) {
    const std::string line = reply_line(board(*engine));
    bytes = line.size();
    benchmark::DoNotOptimize(line);
  }
  state.counters["bytes"] = static_cast<double>(bytes);
}

// Peak resident memory over one get_board reply, from a reset of the
// high-water mark.
void BM_PeakMemory(benchmark::State& state) {
  const auto engine = bench_engine();
  double before = 0, record = 0;
  for (auto _ : state) {
    bench::reset_peak_memory();
    before = bench::status_mb("VmRSS");
    const engine::views::Board b = board(*engine);
    record = bench::status_mb("VmHWM");
    const std::string line = reply_line(b);
    benchmark::DoNotOptimize(line);
  }
  state.counters["rss_before_mb"] = before;
  state.counters["peak_record_mb"] = record;
  state.counters["peak_mb"] = bench::status_mb("VmHWM");
  state.counters["anon_mb"] = bench::status_mb("RssAnon");
  state.counters["file_mb"] = bench::status_mb("RssFile");
}

}  // namespace

BENCHMARK(BM_PeakMemory)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_GetBoard)->Unit(benchmark::kMillisecond)->Iterations(3)->Repetitions(3);
BENCHMARK(BM_GetBoardReply)->Unit(benchmark::kMillisecond)->Iterations(3)->Repetitions(3);
BENCHMARK(BM_BoardReplyTextVsTree)->Unit(benchmark::kMillisecond)->Iterations(3)->Repetitions(3);
