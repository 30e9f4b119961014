/*
 * Drops earlier duplicates from environment pairs, keeping each name's last pair in its own place.
 */
#include "platform/process_spec.h"

#include <algorithm>

namespace platform {

EnvPairs latest_per_name(const EnvPairs& pairs) {
  EnvPairs kept;
  for (auto it = pairs.begin(); it != pairs.end(); ++it) {
    auto same_name = [&](const auto& pair) { return pair.first == it->first; };
    // For example, A=1,B=2,A=3 keeps B=2,A=3.
    if (std::find_if(std::next(it), pairs.end(), same_name) == pairs.end()) kept.push_back(*it);
  }
  return kept;
}

}  // namespace platform
