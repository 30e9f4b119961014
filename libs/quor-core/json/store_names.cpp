/*
 * Gives the JSON names of Store, in kStores order, to the enumeration reader.
 */
#include "quor-core/json/store_names.h"

#include <array>

namespace quor_core {

std::span<const std::string_view> json_enum_names(json::Tag<Store>) {
  // Built once; the span returned points into this static.
  static const std::array<std::string_view, kStores.size()> kNames = {to_text(kStores[0]),
                                                                      to_text(kStores[1])};
  return kNames;
}

}  // namespace quor_core
