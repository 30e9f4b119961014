/*
 * Maps test outcomes to provider states and to account texts. It also guards a provider's last
 * state with a reader-writer lock, so concurrent reads share the lock and a write replaces the
 * state whole.
 */
#include "popularity/status.h"

#include <mutex>
#include <string>
#include <variant>

namespace popularity {

ProviderStatus status_of(const std::string& success) {
  return {ProviderStatus::Connected{success}};
}

ProviderStatus status_of(const PopularityError& error) {
  // Access problems read as not connected; any other error reads as failing.
  if (error.is_access_problem()) return {ProviderStatus::NotConnected{error.message()}};
  return {ProviderStatus::Failing{error.message()}};
}

std::string account_status_text(const ProviderStatus& status) {
  if (std::holds_alternative<ProviderStatus::Unknown>(status.state)) return "untested";
  if (std::holds_alternative<ProviderStatus::Connected>(status.state)) return "ok";
  if (const auto* refused = std::get_if<ProviderStatus::NotConnected>(&status.state)) {
    return "error: " + refused->reason;
  }
  // The other three alternatives returned above, so only Failing is left here.
  return "error: " + std::get<ProviderStatus::Failing>(status.state).reason;
}

ProviderStatus StatusHolder::get() const {
  std::shared_lock lock(mutex_);
  return status_;
}

ProviderStatus StatusHolder::record(const ProviderStatus& status) {
  std::unique_lock lock(mutex_);
  status_ = status;
  return status_;
}

void StatusHolder::record_outcome(const PopularityError* failure, const std::string& label) {
  if (!failure) {
    record(status_of(label));
  } else if (!failure->is_request_refusal() && !failure->is<PopularityError::Cancelled>()) {
    record(status_of(*failure));
  }
}

}  // namespace popularity
