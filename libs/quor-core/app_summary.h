#pragma once

// The card of one app as store search and lookups describe it.
#include <cstdint>
#include <optional>
#include <string>

#include "quor-core/vocab.h"

namespace quor_core {

struct AppSummary {
  Store store = Store::Apple;
  std::string id;
  std::string name;
  std::optional<std::string> subtitle;
  std::optional<std::string> developer;
  std::optional<std::string> icon_url;
  std::optional<std::string> store_url;
  std::optional<std::string> genre;
  std::uint64_t rating_count = 0;
  std::optional<float> rating;
  std::optional<std::uint64_t> installs;

  friend bool operator==(const AppSummary&, const AppSummary&) = default;
};

}  // namespace quor_core
