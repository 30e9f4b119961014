/*
 * Builds the App Store client's errors and renders each kind of the variant as one display line.
 * apple_error_from_http maps a transport failure into this error, and only a 404 status becomes
 * NotFound.
 */
#include "store-apple/apple_store_error.h"

#include <fmt/format.h>

#include <utility>

namespace store_apple {

AppleStoreError AppleStoreError::structure(std::string context, std::string message) {
  return {Structure{std::move(context), std::move(message)}};
}

AppleStoreError AppleStoreError::not_found(std::string what) {
  return {NotFound{std::move(what)}};
}

AppleStoreError AppleStoreError::invalid_input(std::string message) {
  return {InvalidInput{std::move(message)}};
}

std::string AppleStoreError::message() const {
  struct Text {
    std::string operator()(const netkit::HttpError& e) const { return e.message(); }
    std::string operator()(const Structure& e) const {
      return fmt::format("App Store response structure changed ({}): {}", e.context, e.message);
    }
    std::string operator()(const NotFound& e) const { return "not found: " + e.what; }
    std::string operator()(const InvalidInput& e) const { return "invalid input: " + e.message; }
    std::string operator()(const NoStorefront&) const { return "no Apple storefront id"; }
  };
  // Text has one overload per variant alternative, so a new kind without a matching overload fails
  // to compile here.
  return std::visit(Text{}, kind);
}

AppleStoreError apple_error_from_http(netkit::HttpError error, std::string_view what) {
  // Both the kind and the status are checked. A throttled reply or any other status keeps the
  // original HttpError.
  if (error.kind == netkit::HttpError::Kind::Status && error.status == 404) {
    return AppleStoreError::not_found(std::string(what));
  }
  return {std::move(error)};
}

}  // namespace store_apple
