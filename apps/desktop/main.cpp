#include <string>

#include "quor-core/log.h"
#include "quor-core/markets.h"

int main() {
  using quor_core::Store;
  quor_core::log::init_from_env();
  quor_core::log::info(
      "vantorium_desktop_lib", "Vantorium core ready",
      {{"app_store_markets", std::to_string(quor_core::store_markets(Store::Apple).size())},
       {"google_play_markets", std::to_string(quor_core::store_markets(Store::Google).size())}});
  return 0;
}
