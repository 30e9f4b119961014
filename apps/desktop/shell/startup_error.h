#pragma once

// Why the desktop could not start. Each kind's text is what the log and
// the start-up dialog show.
#include <string>
#include <variant>

#include "engine/runtime/start_error.h"

namespace vantorium_desktop_lib {

// config.json or the service base URL.
struct ConfigError {
  enum class Kind {
    InvalidServerUrl,
    Read,
    InvalidTestStoreHost,
    InvalidTestSlackHost,
    InvalidTestWaitScale
  };
  Kind kind;
  std::string subject;  // the URL text, or the file's path
  std::string reason;

  // "invalid VANTORIUM_SERVER_URL / serverUrl `<url>`: <reason>",
  // "cannot read <path>: <reason>" or
  // "invalid VANTORIUM_TEST_STORE_HOST `<url>`: <reason>" (or
  // VANTORIUM_TEST_SLACK_HOST, VANTORIUM_TEST_WAIT_SCALE).
  std::string message() const;
};

struct StartupError {
  struct DataDir {
    std::string text;
  };
  struct Host {
    std::string text;
  };
  // The engine's start: "cannot create the data folder <path>: <text>",
  // "cannot open the database: <text>" and the like.
  std::variant<DataDir, ConfigError, engine::StartError, Host> error;

  // "cannot locate the app data folder: <text>", the nested error's own
  // text, or "host services: <text>".
  std::string message() const;
};

}  // namespace vantorium_desktop_lib
