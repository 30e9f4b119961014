/*
 * Builds the one-line text for each start-up failure. StartupError::message visits its variant:
 * DataDir and Host get a fixed prefix, and ConfigError and engine::StartError answer with their
 * own message.
 */
#include "shell/startup_error.h"

#include <fmt/format.h>

namespace vantorium_desktop_lib {

std::string ConfigError::message() const {
  switch (kind) {
    case Kind::InvalidServerUrl:
      return fmt::format("invalid VANTORIUM_SERVER_URL / serverUrl `{}`: {}", subject, reason);
    case Kind::Read:
      return fmt::format("cannot read {}: {}", subject, reason);
    case Kind::InvalidTestStoreHost:
      return fmt::format("invalid VANTORIUM_TEST_STORE_HOST `{}`: {}", subject, reason);
    case Kind::InvalidTestSlackHost:
      return fmt::format("invalid VANTORIUM_TEST_SLACK_HOST `{}`: {}", subject, reason);
    case Kind::InvalidTestWaitScale:
      return fmt::format("invalid VANTORIUM_TEST_WAIT_SCALE `{}`: {}", subject, reason);
  }
  // Every case above returns, so this empty text is reached only by a Kind value outside the
  // enumerators.
  return {};
}

std::string StartupError::message() const {
  struct Text {
    std::string operator()(const DataDir& e) const {
      return "cannot locate the app data folder: " + e.text;
    }
    std::string operator()(const ConfigError& e) const { return e.message(); }
    std::string operator()(const engine::StartError& e) const { return e.message(); }
    std::string operator()(const Host& e) const { return "host services: " + e.text; }
  };
  return std::visit(Text{}, error);
}

}  // namespace vantorium_desktop_lib
