/*
 * Changes environment variables and restores them on destruction, because each set or unset first
 * saves the earlier value or its absence.
 */
#include "tests/fakes/scoped_env.h"

#include <cstdlib>
#include <ranges>

namespace fakes {

ScopedEnv::~ScopedEnv() {
  // Restoring runs in reverse, so a variable changed twice ends with the value saved first, which
  // is its original.
  for (const auto& [name, value] : std::views::reverse(saved_)) {
    if (value) {
      ::setenv(name.c_str(), value->c_str(), 1);
    } else {
      ::unsetenv(name.c_str());
    }
  }
}

void ScopedEnv::remember(const std::string& name) {
  const char* old = std::getenv(name.c_str());
  saved_.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
}

ScopedEnv& ScopedEnv::set(const std::string& name, const std::string& value) {
  remember(name);
  ::setenv(name.c_str(), value.c_str(), 1);
  return *this;
}

ScopedEnv& ScopedEnv::unset(const std::string& name) {
  remember(name);
  ::unsetenv(name.c_str());
  return *this;
}

}  // namespace fakes
