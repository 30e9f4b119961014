// The storage read of a large project's board (board_fixture.h) against
// the plain statements it replaced, at 60 and at 365 stored days. Each
// iteration runs both reads, the plain ones on the file and connection of
// the earlier release, the fast one on the migrated file; the counters give
// each one's time and their ratio, so a busy machine slows both alike.
#include <benchmark/benchmark.h>

#include <chrono>

#include "bench/board_fixture.h"
#include "libs/storage/tests/board_reference.h"
#include "storage/day.h"
#include "storage/repos/board.h"

namespace {

using Clock = std::chrono::steady_clock;

const storage::repos::BoardWindow kWindow{storage::parse_day_column(bench::kBoardDay).value()};

double seconds_of(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

void BM_BoardReadVsPlain(benchmark::State& state) {
  auto& fixture = bench::board_fixture(static_cast<int>(state.range(0)));
  const auto& plain_statements = storage::testing::reference_board_statements();
  double plain = 0, fast = 0;
  std::size_t rows = 0;
  for (auto _ : state) {
    auto start = Clock::now();
    auto before = bench::must(storage::repos::load_board_rows_with(
        fixture.before(), bench::kBoardProject, kWindow, plain_statements));
    plain += seconds_of(start);
    start = Clock::now();
    auto conn = bench::must(fixture.db().lock());
    auto board = bench::must(storage::repos::load_board_rows(*conn, bench::kBoardProject, kWindow));
    fast += seconds_of(start);
    if (board != before) {
      state.SkipWithError("the fast read differs from the plain statements");
      return;
    }
    rows = board.size() * board.front().markets.size();
    benchmark::DoNotOptimize(board);
  }
  const auto n = static_cast<double>(state.iterations());
  state.counters["plain_ms"] = plain / n * 1e3;
  state.counters["fast_ms"] = fast / n * 1e3;
  state.counters["ratio"] = fast / plain;
  state.counters["market_rows"] = static_cast<double>(rows);
}

// The fast read alone, and the plain statements on the migrated file.
void BM_LoadBoard(benchmark::State& state) {
  auto& fixture = bench::board_fixture(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    auto conn = bench::must(fixture.db().lock());
    benchmark::DoNotOptimize(
        bench::must(storage::repos::load_board_rows(*conn, bench::kBoardProject, kWindow)));
  }
}

void BM_PlainStatementsOnMigratedFile(benchmark::State& state) {
  auto& fixture = bench::board_fixture(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    auto conn = bench::must(fixture.db().lock());
    benchmark::DoNotOptimize(bench::must(storage::repos::load_board_rows_with(
        *conn, bench::kBoardProject, kWindow, storage::testing::reference_board_statements())));
  }
}

}  // namespace

BENCHMARK(BM_BoardReadVsPlain)
    ->Arg(60)
    ->Arg(365)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->Repetitions(3);
BENCHMARK(BM_LoadBoard)->Arg(60)->Arg(365)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_PlainStatementsOnMigratedFile)->Arg(60)->Unit(benchmark::kMillisecond)->Iterations(2);
