#include "popularity/volume_scale.h"

#include <algorithm>
#include <cmath>

namespace popularity {

std::uint8_t score_from_popularity(double popularity) {
  return static_cast<std::uint8_t>(std::clamp(std::round(popularity), 0.0, 100.0));
}

std::uint8_t score_from_volume(double searches) {
  if (searches == 0) return 0;
  // Divided before scaling, so the scores match the other sources' exactly.
  return score_from_popularity(std::log10(1 + searches) / std::log10(1 + 1e7) * 100);
}

}  // namespace popularity
