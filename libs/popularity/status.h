#pragma once

// The state a provider reports, and the holder in which the advertising
// providers keep their last known state: their connection tests and
// fetches write it, their status reads copy it.
#include <shared_mutex>
#include <string>
#include <variant>

#include "popularity/error.h"

namespace popularity {

struct ProviderStatus {
  struct Unknown {  // nothing recorded since the provider was built
    friend bool operator==(const Unknown&, const Unknown&) = default;
  };
  struct Connected {
    std::string detail;
    friend bool operator==(const Connected&, const Connected&) = default;
  };
  struct NotConnected {
    std::string reason;  // credentials or access, or no data to serve
    friend bool operator==(const NotConnected&, const NotConnected&) = default;
  };
  struct Failing {
    std::string reason;
    friend bool operator==(const Failing&, const Failing&) = default;
  };
  std::variant<Unknown, Connected, NotConnected, Failing> state;

  friend bool operator==(const ProviderStatus&, const ProviderStatus&) = default;
};

// A success text, or the failure of a connection test.
ProviderStatus status_of(const std::string& success);
ProviderStatus status_of(const PopularityError& error);

// The text an account's status column keeps for a test outcome:
// "untested", "ok", or "error: " and the reason (both failing kinds).
std::string account_status_text(const ProviderStatus& status);

// Locks are held only for the copy or the replacement, never across a
// request, so a slow fetch never delays a status read.
class StatusHolder {
 public:
  ProviderStatus get() const;
  // Stores the status the outcome gives and returns it.
  ProviderStatus record(const ProviderStatus& status);
  // After a fetch: success records Connected with the provider's label;
  // a refusal of the request itself, or a stop, leaves the status as it
  // was.
  void record_outcome(const PopularityError* failure, const std::string& label);

 private:
  mutable std::shared_mutex mutex_;
  ProviderStatus status_;
};

}  // namespace popularity
