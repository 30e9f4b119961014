#pragma once

// The error of every fallible operation of the Google Play client.
#include <string>
#include <type_traits>
#include <utility>
#include <variant>

#include "netkit/http_error.h"
#include "store-google/page_data_error.h"

namespace store_google {

class PlayError {
 public:
  // The store has no app (or page) under this package: a 404.
  struct NotFound {
    std::string package;
  };
  // The page arrived but could not be read.
  struct Parse {
    PageDataError error;
  };
  // A text that is not a Google Play app link, exactly as given.
  struct InvalidUrl {
    std::string text;
  };

  using Kind = std::variant<netkit::HttpError, NotFound, Parse, InvalidUrl>;

  template <typename K>
  requires std::is_constructible_v<Kind, K&&> PlayError(K&& kind)
      : kind_(std::forward<K>(kind)) {}  // NOLINT: implicit by design

  const Kind& kind() const { return kind_; }
  template <typename K>
  const K* as() const {
    return std::get_if<K>(&kind_);
  }

  // The HTTP error, when the failure is one.
  const netkit::HttpError* http() const { return as<netkit::HttpError>(); }
  bool is_throttled() const;

  std::string message() const;

 private:
  Kind kind_;
};

}  // namespace store_google
