// Finding the answer object in an agent's text: a plain prose answer, and
// one flooded with "{"s that never close before the object, which a scan
// per "{" took quadratic time over.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <iostream>
#include <string>

#include <nlohmann/json.hpp>

#include "ai/structured/answer_object.h"

namespace {

constexpr std::string_view kAnswer = R"({"answer": "5", "why": "two and three make five"})";

void find_in(benchmark::State& state, const std::string& text) {
  for (auto _ : state) {
    auto object = ai::structured::find_answer_object(text);
    if (!object) {
      std::cerr << "no answer object found\n";
      std::abort();
    }
    benchmark::DoNotOptimize(object);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

void BM_AnswerInProse(benchmark::State& state) {
  std::string text;
  for (std::int64_t i = 0; i < state.range(0); ++i) text += "Some thoughts {on this} first. ";
  find_in(state, text + std::string(kAnswer));
}

void BM_AnswerAfterBraceFlood(benchmark::State& state) {
  find_in(state, std::string(static_cast<std::size_t>(state.range(0)), '{') + std::string(kAnswer));
}

}  // namespace

BENCHMARK(BM_AnswerInProse)->Arg(1'000)->Arg(10'000);
BENCHMARK(BM_AnswerAfterBraceFlood)
    ->Arg(10'000)
    ->Arg(40'000)
    ->Arg(200'000)
    ->Unit(benchmark::kMillisecond);
