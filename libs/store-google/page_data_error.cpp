/*
 * Turns each kind of PageDataError into a one-line English message: a visitor with one overload
 * per variant alternative formats that alternative's fields, and message() dispatches on the kind
 * held.
 */
#include "store-google/page_data_error.h"

#include <fmt/format.h>

namespace store_google {
namespace {

struct Text {
  std::string operator()(const PageDataError::NoBlocks& e) const {
    return fmt::format(
        "no AF_initDataCallback data blocks found in {} page (consent/captcha page or markup "
        "change)",
        e.label);
  }
  std::string operator()(const PageDataError::Decode& e) const {
    return fmt::format("could not decode data block {}: {}", e.key, e.message);
  }
  std::string operator()(const PageDataError::NoStructure& e) const {
    return fmt::format("no data block with the expected {} structure", e.label);
  }
  std::string operator()(const PageDataError::MissingField& e) const {
    return fmt::format("missing required field {} in {} data", e.field, e.label);
  }
};

}  // namespace

// std::visit picks the Text overload for the active alternative, so a new Kind alternative without
// an overload fails to compile here.
std::string PageDataError::message() const {
  return std::visit(Text{}, kind_);
}

}  // namespace store_google
