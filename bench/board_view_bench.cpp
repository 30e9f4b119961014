// The whole board of a large project (board_fixture.h) as the page opens
// it: get_board with its reads, cells, verdicts, summaries and competitors,
// and then its JSON text. board_load_bench times the storage read alone on
// the same fixture.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <iostream>
#include <memory>

#include <nlohmann/json.hpp>

#include "bench/board_fixture.h"
#include "engine/engine.h"
#include "engine/views/board.h"
#include "netkit/manual_clock.h"
#include "platform/memory_secret_store.h"

namespace {

template <typename T, typename E>
T must_ok(std::expected<T, E> result) {
  if (!result) {
    std::cerr << "board view bench: set-up failed\n";
    std::abort();
  }
  return *std::move(result);
}

// An engine on the fixture's database whose clock stands at noon of the
// fixture's day.
std::shared_ptr<engine::Engine> bench_engine() {
  static const std::shared_ptr<engine::Engine> built = [] {
    auto clock = std::make_shared<netkit::ManualClock>(bench::kBoardDayMillis + 12 * 3600 * 1000);
    auto http = must_ok(store_http::PacedHttpClient::build({}, clock));
    return must_ok(engine::Engine::create(engine::EngineConfig{}, bench::board_fixture().db(),
                                          std::move(http),
                                          std::make_shared<platform::MemorySecretStore>()));
  }();
  return built;
}

engine::views::Board board(const engine::Engine& engine) {
  return must_ok(engine::views::get_board(engine, std::to_string(bench::kBoardProject)));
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

void BM_BoardJsonText(benchmark::State& state) {
  const engine::views::Board b = board(*bench_engine());
  std::size_t bytes = 0;
  for (auto _ : state) {
    const std::string text = engine::views::to_value(b).dump();
    bytes = text.size();
    benchmark::DoNotOptimize(text);
  }
  state.counters["bytes"] = static_cast<double>(bytes);
}

}  // namespace

BENCHMARK(BM_GetBoard)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_BoardJsonText)->Unit(benchmark::kMillisecond)->Iterations(3);
