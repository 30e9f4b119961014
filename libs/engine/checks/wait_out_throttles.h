#pragma once

// Asking a store again after it throttled us: the job waits each throttle
// out on its ladder of pauses and repeats the request, so every store step
// of a check stops, pauses and gives up the same way.
#include <expected>
#include <type_traits>
#include <utility>

#include "engine/base/api_error.h"
#include "engine/base/throttle_pauser.h"
#include "quor-core/try.h"

namespace engine::checks {

// What the store finally answered: the request's value, or its failure
// when that was no throttle.
template <typename T>
using StoreAnswer = std::expected<T, ApiError>;

// Calls `request` (std::expected<T, ApiError>()) until the store answers
// without throttling; an answer resets the job's throttle streak. Fails,
// ending the job, with "cancelled" once the job is stopped (checked before
// each request and after a failed one, since a request cut short by the
// stop reads as a store failure) and with the pause's failure when the
// store throttles past the job's last pause.
template <typename Request, typename T = typename std::invoke_result_t<Request&>::value_type>
std::expected<StoreAnswer<T>, ApiError> wait_out_throttles(const ThrottlePauser& job,
                                                           Request&& request) {
  for (;;) {
    if (job.is_cancelled()) return std::unexpected(cancelled_error());
    auto answer = request();
    if (answer) {
      job.reset_throttle_streak();
      return StoreAnswer<T>(*std::move(answer));
    }
    if (job.is_cancelled()) return std::unexpected(cancelled_error());
    if (!answer.error().is(ErrorCode::RateLimited)) {
      return std::expected<StoreAnswer<T>, ApiError>(std::in_place, std::move(answer));
    }
    TRY(job.pause_for_throttle(answer.error()));
  }
}

}  // namespace engine::checks
