/*
 * Returns an environment variable only when it is valid UTF-8; the view points into the
 * environment's own storage.
 */
#include "quor-core/env.h"

#include <cstdlib>

#include "quor-core/text/utf8.h"

namespace quor_core {

std::optional<std::string_view> utf8_env(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr || !utf8::is_valid(value)) return std::nullopt;
  return std::string_view(value);
}

}  // namespace quor_core
