#pragma once

// The popularity scale for search volumes: log10(1 + searches) over
// log10(1 + 10^7), as a whole 0..100 score. 10 searches give 15, 1000 give
// 43, a million 86, ten million or more 100.
#include <cstdint>

namespace popularity {

std::uint8_t score_from_volume(double searches);

// A 0..100 popularity as a whole score, halves rounded away from zero.
std::uint8_t score_from_popularity(double popularity);

}  // namespace popularity
