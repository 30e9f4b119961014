#pragma once

// When two requested phrases are the same, shared by every provider and the
// imported-score map: equal after collapsing white space and lower-casing.
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "popularity/score.h"

namespace popularity {

// "  Photo   Editor\t" gives "photo editor"; a blank text gives "".
std::string phrase_key(std::string_view phrase);

// The distinct, non-blank phrases in order, each as the caller wrote it;
// a later phrase of the same key loses to the first.
std::vector<std::string> unique_phrases(std::span<const std::string> phrases);

// The requested phrases, in order and as written, that no score answers.
std::vector<std::string> phrases_without_scores(std::span<const std::string> requested,
                                                std::span<const PopularityScore> scores);

}  // namespace popularity
