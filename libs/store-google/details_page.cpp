#include "store-google/details_page.h"

#include "quor-core/try.h"
#include "store-google/page_data.h"
#include "store-google/positions.h"

namespace store_google {
namespace json = quor_core::json;
using namespace positions;

namespace {

constexpr std::string_view kLabel = "details";

// The app array D[1][2] is non-empty and its first element is a non-empty
// array starting with a string (the name).
bool has_details_structure(json::ValueRef data) {
  const auto head = array_at(data, {1, 2, 0});
  return head && starts_with_string(*head);
}

}  // namespace

std::expected<PlayAppDetails, PageDataError> parse_play_details_page(std::string_view page,
                                                                     std::string_view package) {
  const auto blocks = TRY(extract_data_blocks(page, kLabel));
  const json::ValueRef data = TRY(choose_data_block(blocks, "ds:5", has_details_structure, kLabel));
  return parse_app_card(*at(data, {1, 2}), package);
}

}  // namespace store_google
