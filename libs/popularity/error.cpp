/*
 * Formats PopularityError for users and sorts its kinds into groups. message visits the variant
 * with one lambda per kind and uses debug_duration for the rate-limit wait. The two predicates
 * group kinds for decisions about status.
 */
#include "popularity/error.h"

#include <cstdint>

namespace popularity {
namespace {

// Merges the lambdas into one callable so std::visit picks the overload by kind; the deduction
// guide lets it be built straight from lambdas.
template <class... Fs>
struct Overloaded : Fs... {
  using Fs::operator()...;
};
template <class... Fs>
Overloaded(Fs...) -> Overloaded<Fs...>;

}  // namespace

std::string debug_duration(std::chrono::nanoseconds duration) {
  struct Unit {
    std::int64_t nanos;
    const char* suffix;
  };
  static constexpr Unit kUnits[] = {
      {1'000'000'000, "s"}, {1'000'000, "ms"}, {1'000, "µs"}, {1, "ns"}};
  const std::int64_t total = duration.count();
  for (const Unit& unit : kUnits) {
    // Takes the largest unit the duration reaches; ns is never skipped, so zero prints as "0ns"
    // and a negative duration prints in ns.
    if (total < unit.nanos && unit.nanos != 1) continue;
    std::string text = std::to_string(total / unit.nanos);
    const std::int64_t rest = total % unit.nanos;
    if (rest != 0) {
      // The remainder as a fraction of the unit, without trailing zeros.
      std::string fraction = std::to_string(unit.nanos + rest).substr(1);
      fraction.erase(fraction.find_last_not_of('0') + 1);
      text += "." + fraction;
    }
    return text + unit.suffix;
  }
  return "0ns";
}

std::string PopularityError::message() const {
  return std::visit(
      Overloaded{
          [](const NotConfigured& e) { return "not configured: " + e.detail; },
          [](const AuthFailed& e) { return "authentication failed: " + e.detail; },
          [](const Forbidden& e) { return "forbidden: " + e.detail; },
          [](const RateLimited& e) {
            const std::string wait =
                e.retry_after ? "Some(" + debug_duration(*e.retry_after) + ")" : "None";
            return "rate limited (retry after " + wait + ")";
          },
          [](const Upstream& e) {
            return "upstream error " + std::to_string(e.status) + ": " + e.body;
          },
          [](const Network& e) { return "network error: " + e.detail; },
          [](const UnexpectedResponse& e) { return "unexpected response: " + e.detail; },
          [](const InvalidInput& e) { return "invalid input: " + e.detail; },
          [](const Unsupported& e) { return "unsupported: " + e.detail; },
          [](const Cancelled&) { return std::string("stopped"); },
      },
      kind_);
}

// RateLimited, Upstream, Network, UnexpectedResponse and Cancelled fall in neither this group nor
// the request refusals.
bool PopularityError::is_access_problem() const {
  return is<NotConfigured>() || is<AuthFailed>() || is<Forbidden>();
}

bool PopularityError::is_request_refusal() const {
  return is<InvalidInput>() || is<Unsupported>();
}

}  // namespace popularity
