/*
 * Gives a PlayError its message and its throttle test: a visitor formats each alternative of the
 * error variant, passing an HTTP error's own message through unchanged and nesting a parse error's
 * PageDataError message.
 */
#include "store-google/play_error.h"

#include <fmt/format.h>

namespace store_google {
namespace {

struct PlayErrorText {
  std::string operator()(const netkit::HttpError& e) const { return e.message(); }
  std::string operator()(const PlayError::NotFound& e) const {
    return fmt::format("Google Play has no app or page for {}", e.package);
  }
  std::string operator()(const PlayError::Parse& e) const {
    return fmt::format("Google Play parse error: {}", e.error.message());
  }
  std::string operator()(const PlayError::InvalidUrl& e) const {
    return fmt::format("not a Google Play app URL: {}", e.text);
  }
};

}  // namespace

bool PlayError::is_throttled() const {
  const netkit::HttpError* error = http();
  // Only an HTTP failure of kind Throttled counts; NotFound, Parse and InvalidUrl never do.
  return error != nullptr && error->kind == netkit::HttpError::Kind::Throttled;
}

std::string PlayError::message() const {
  return std::visit(PlayErrorText{}, kind_);
}

}  // namespace store_google
