#include <cstdio>

#include "quor-core/log.h"
#include "quor-core/vocab.h"

int main() {
  quor_core::log::init_from_env();
  quor_core::log::info("vantorium_desktop_lib", "Vantorium core ready");
  return 0;
}
