// The storage read of a large project's board (board_fixture.h): the timed
// loop is one load_board_rows call.
#include <benchmark/benchmark.h>

#include "bench/board_fixture.h"
#include "storage/day.h"
#include "storage/repos/board.h"

namespace {

void BM_LoadBoard(benchmark::State& state) {
  auto& fixture = bench::board_fixture();
  const storage::repos::BoardWindow window{storage::parse_day_column(bench::kBoardDay).value()};
  std::size_t rows = 0;
  for (auto _ : state) {
    auto conn = bench::must(fixture.db().lock());
    auto board = bench::must(storage::repos::load_board_rows(*conn, bench::kBoardProject, window));
    rows = board.size() * board.front().markets.size();
    benchmark::DoNotOptimize(board);
  }
  state.counters["market_rows"] = static_cast<double>(rows);
}

}  // namespace

BENCHMARK(BM_LoadBoard)->Unit(benchmark::kMillisecond)->Iterations(3);
