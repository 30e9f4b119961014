#pragma once

// The one error of the App Store client and its readers.
#include <string>
#include <string_view>
#include <variant>

#include "netkit/http_error.h"

namespace store_apple {

struct AppleStoreError {
  // A store answer that could not be read: `context` names the reader,
  // `message` says what went wrong.
  struct Structure {
    std::string context;
    std::string message;
  };
  // The store has no such thing; `what` names what was asked for.
  struct NotFound {
    std::string what;
  };
  struct InvalidInput {
    std::string message;
  };
  // A market the App Store search cannot be asked in: it has no storefront.
  struct NoStorefront {
    std::string country;
  };

  std::variant<netkit::HttpError, Structure, NotFound, InvalidInput, NoStorefront> kind;

  static AppleStoreError structure(std::string context, std::string message);
  static AppleStoreError not_found(std::string what);
  static AppleStoreError invalid_input(std::string message);

  // The display text, passed on to users by the engine.
  std::string message() const;
};

// A 404 becomes NotFound naming `what` (the lookup, the term, the app id);
// every other HTTP failure, throttling included, stays an Http error.
AppleStoreError apple_error_from_http(netkit::HttpError error, std::string_view what);

}  // namespace store_apple
