#pragma once

// What a start takes from its surroundings, settled once: the data folder,
// the base URL of the vendor's service and the proxy choice. The sources
// are VANTORIUM_DATA_DIR, VANTORIUM_PROXY, the optional config.json in the
// data folder, and built-in values.
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "engine/core/engine_config.h"
#include "netkit/proxy_mode.h"
#include "shell/startup_error.h"

namespace vantorium_desktop_lib {

struct StartupConfig {
  std::filesystem::path data_dir;
  std::string server_url;  // always ends with "/"
  netkit::ProxyMode proxy;
  engine::StoreEndpoints store_endpoints = {};      // the stores' own hosts but in window tests
  engine::ConsoleEndpoints console_endpoints = {};  // likewise the developer consoles
  std::optional<std::string> slack_base_url = std::nullopt;  // Slack itself but in window tests
  double wait_scale = 1.0;  // on the program's own waits; below 1 only in window tests
};

// config.json: {"serverUrl": text or null, "proxy": text or null}, no other
// key (or the two values as an array of two).
struct FileConfig {
  std::optional<std::string> server_url;
  std::optional<std::string> proxy;
};

// The environment variables a start reads; unset or not UTF-8 is nullopt.
struct StartupEnv {
  std::optional<std::string> data_dir;  // VANTORIUM_DATA_DIR
  std::optional<std::string> proxy;     // VANTORIUM_PROXY
  std::optional<std::string> xdg_data_home;
  std::optional<std::string> home;
  std::optional<std::string> test_store_host = std::nullopt;  // VANTORIUM_TEST_STORE_HOST
  std::optional<std::string> test_slack_host = std::nullopt;  // VANTORIUM_TEST_SLACK_HOST
  std::optional<std::string> server_url = std::nullopt;       // VANTORIUM_SERVER_URL
  std::optional<std::string> test_wait_scale = std::nullopt;  // VANTORIUM_TEST_WAIT_SCALE

  // The test hosts, the wait scale and the service URL are read only for a
  // launch under `automation`, in every build.
  static StartupEnv from_process(bool automation);
};

// The vendor's service, when config.json does not name another.
inline constexpr std::string_view kServiceBaseUrl = "https://api.vantorium.com/";

// Development builds honour config.json's serverUrl; release builds
// (NDEBUG) ignore it with a warning.
bool is_development_build();

// $XDG_DATA_HOME (when absolute, else ~/.local/share) joined with the
// application identifier; a DataDir error without either.
std::expected<std::filesystem::path, StartupError> app_data_dir(const StartupEnv& env);

// config.json of `data_dir`: empty when the file does not exist.
std::expected<FileConfig, ConfigError> read_file_config(const std::filesystem::path& data_dir);

// The service base URL: VANTORIUM_SERVER_URL of a launch under automation
// (`automation_url`, honoured in every build so that the window tests keep
// the program away from the vendor's service), else config.json's in a
// development build, else the built-in one; https, or http for localhost,
// 127.0.0.1 and [::1], with no credentials, query or fragment.
std::expected<std::string, ConfigError> settle_server_url(
    const FileConfig& file, bool development,
    const std::optional<std::string>& automation_url = std::nullopt);

// VANTORIUM_PROXY (even empty) over config.json's proxy; System without
// either.
netkit::ProxyMode settle_proxy(const StartupEnv& env, const FileConfig& file);

// All of the above and the test store host, in that order; stops at the
// first failure.
std::expected<StartupConfig, StartupError> load_startup_config(const StartupEnv& env,
                                                               bool development);

}  // namespace vantorium_desktop_lib
