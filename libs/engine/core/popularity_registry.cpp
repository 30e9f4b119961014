#include "engine/core/popularity_registry.h"

#include <mutex>
#include <utility>

namespace engine {

popularity::ProviderList PopularityRegistry::snapshot() const {
  std::shared_lock lock(mutex_);
  return providers_;
}

bool PopularityRegistry::install(std::uint64_t ticket, popularity::ProviderList providers) {
  popularity::ProviderList replaced;  // released after the lock
  std::unique_lock lock(mutex_);
  if (ticket < installed_ticket_) return false;
  installed_ticket_ = ticket;
  replaced = std::exchange(providers_, std::move(providers));
  return true;
}

}  // namespace engine
