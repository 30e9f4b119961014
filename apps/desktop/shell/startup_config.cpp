/*
 * Derives the start-up configuration from environment values, the data folder's config.json and
 * the kind of build. load_startup_config picks the data folder, reads config.json (an absent file
 * means defaults), settles the server URL and proxy, and builds the test endpoints and wait scale.
 * It returns the first failure it meets as a StartupError. Test-only environment values are read
 * only under automation, and a server URL from config.json counts only in development builds.
 */
#include "shell/startup_config.h"

#include <fcntl.h>
#include <unistd.h>

#include "netkit/url.h"
#include "platform/os_error.h"
#include "platform/unique_fd.h"
#include "quor-core/env.h"
#include "quor-core/json/record.h"
#include "quor-core/log.h"
#include "quor-core/text/utf8.h"
#include "quor-core/try.h"
#include "shell/manifest.h"
#include "shell/test_store_host.h"

namespace vantorium_desktop_lib {
namespace json = quor_core::json;

// Only "serverUrl" and "proxy" are accepted; because unknown fields are denied, any other key in
// config.json fails the read.
const json::RecordDescriptor& json_record(json::Tag<FileConfig>) {
  static constexpr json::Field kFields[] = {
      json::field<&FileConfig::server_url>("serverUrl"),
      json::field<&FileConfig::proxy>("proxy"),
  };
  static constexpr json::RecordDescriptor kRecord{
      .name = "struct FileConfig", .fields = kFields, .deny_unknown_fields = true};
  return kRecord;
}

namespace {

constexpr std::string_view kConfigLog = "vantorium_desktop_lib::config";

// An unset variable gives nullopt, kept apart from a variable set to empty text.
std::optional<std::string> env_text(const char* name) {
  if (auto value = quor_core::utf8_env(name)) return std::string(*value);
  return std::nullopt;
}

// The whole file; nullopt when it does not exist.
std::expected<std::optional<std::string>, std::string> read_whole(
    const std::filesystem::path& file) {
  // O_CLOEXEC keeps the descriptor from being inherited across exec.
  platform::UniqueFd fd(::open(file.c_str(), O_RDONLY | O_CLOEXEC));
  if (!fd) {
    // A missing file is not an error; any other open failure carries the system's message.
    if (errno == ENOENT) return std::nullopt;
    return std::unexpected(platform::OsError::last().message());
  }
  std::string text;
  char buffer[8192];
  // Reads in 8 KiB pieces until read returns 0 at end of file; a negative count stops with the
  // system's message.
  while (true) {
    const ssize_t got = ::read(fd.get(), buffer, sizeof buffer);
    if (got < 0) return std::unexpected(platform::OsError::last().message());
    if (got == 0) return text;
    text.append(buffer, static_cast<std::size_t>(got));
  }
}

bool is_local_host(std::string_view host) {
  return host == "localhost" || host == "127.0.0.1" || host == "[::1]";
}

// The user name and password part of an absolute URL's authority.
std::string_view user_info(std::string_view url) {
  const auto start = url.find("://");
  if (start == std::string_view::npos) return {};
  const std::string_view rest = url.substr(start + 3);
  const std::string_view authority = rest.substr(0, rest.find_first_of("/?#"));
  const auto at = authority.rfind('@');
  return at == std::string_view::npos ? std::string_view() : authority.substr(0, at);
}

}  // namespace

// The test hosts, server URL and wait scale come from the environment only under automation;
// otherwise they stay unset.
StartupEnv StartupEnv::from_process(bool automation) {
  return {.data_dir = env_text("VANTORIUM_DATA_DIR"),
          .proxy = env_text("VANTORIUM_PROXY"),
          .xdg_data_home = env_text("XDG_DATA_HOME"),
          .home = env_text("HOME"),
          .test_store_host = automation ? env_text("VANTORIUM_TEST_STORE_HOST") : std::nullopt,
          .test_slack_host = automation ? env_text("VANTORIUM_TEST_SLACK_HOST") : std::nullopt,
          .server_url = automation ? env_text("VANTORIUM_SERVER_URL") : std::nullopt,
          .test_wait_scale = automation ? env_text("VANTORIUM_TEST_WAIT_SCALE") : std::nullopt};
}

bool is_development_build() {
#ifdef NDEBUG
  return false;
#else
  return true;
#endif
}

// XDG_DATA_HOME counts only when absolute; otherwise HOME/.local/share is used. With HOME=/home/u
// and no XDG value, the result is /home/u/.local/share/ followed by the identifier. One of the two
// is required even when VANTORIUM_DATA_DIR is set.
std::expected<std::filesystem::path, StartupError> app_data_dir(const StartupEnv& env) {
  std::filesystem::path base;
  if (env.xdg_data_home && std::filesystem::path(*env.xdg_data_home).is_absolute()) {
    base = *env.xdg_data_home;
  } else if (env.home && !env.home->empty()) {
    base = std::filesystem::path(*env.home) / ".local" / "share";
  } else {
    return std::unexpected(
        StartupError{StartupError::DataDir{"neither XDG_DATA_HOME nor HOME is set"}});
  }
  const auto own = base / manifest::kIdentifier;
  // VANTORIUM_DATA_DIR is trimmed only to check that it is not blank.
  if (env.data_dir && !quor_core::utf8::trim_white_space(*env.data_dir).empty()) {
    return std::filesystem::path(*env.data_dir);  // as given, spaces and all
  }
  return own;
}

// Every failure is a Read error naming config.json: a failed read, invalid UTF-8, bad JSON or an
// unknown field.
std::expected<FileConfig, ConfigError> read_file_config(const std::filesystem::path& data_dir) {
  const auto file = data_dir / "config.json";
  const auto fail = [&](std::string reason) {
    return std::unexpected(ConfigError{ConfigError::Kind::Read, file.string(), std::move(reason)});
  };
  auto text = read_whole(file);
  if (!text) return fail(text.error());
  if (!*text) return FileConfig{};
  if (!quor_core::utf8::is_valid(**text)) return fail("stream did not contain valid UTF-8");
  auto config = json::read_text<FileConfig>(**text);
  if (!config) return fail(config.error().message());
  return *config;
}

std::expected<std::string, ConfigError> settle_server_url(
    const FileConfig& file, bool development, const std::optional<std::string>& automation_url) {
  std::string text(kServiceBaseUrl);
  // The warning is logged whenever config.json has a server URL in a release build, even if an
  // automation URL would win anyway.
  if (file.server_url && !development) {
    quor_core::log::warn(kConfigLog, "serverUrl in config.json is ignored in release builds");
  }
  const std::optional<std::string>& chosen =
      automation_url ? automation_url : (development ? file.server_url : std::nullopt);
  if (chosen) {
    text = quor_core::utf8::trim_white_space(*chosen);
    if (!text.ends_with('/')) text += '/';
  }
  const auto invalid = [&](std::string reason) {
    return std::unexpected(
        ConfigError{ConfigError::Kind::InvalidServerUrl, text, std::move(reason)});
  };
  const auto url = netkit::parse_url(text);
  if (!url) return invalid(url.error());
  if (url->scheme != "https" && !(url->scheme == "http" && is_local_host(url->host))) {
    return invalid("must be https (http only for localhost)");
  }
  // Checked on the text itself, so a '?' or '#' anywhere is refused, as is any user name or
  // password before '@'.
  if (text.find_first_of("?#") != std::string::npos || !user_info(text).empty()) {
    return invalid("must not contain credentials, query or fragment");
  }
  // The parser's text is returned, not the text as the user gave it.
  return url->text;
}

// The environment's proxy wins over config.json's, and the system's proxy settings are used when
// neither is set.
netkit::ProxyMode settle_proxy(const StartupEnv& env, const FileConfig& file) {
  if (env.proxy) return netkit::parse_proxy_mode(*env.proxy);
  if (file.proxy) return netkit::parse_proxy_mode(*file.proxy);
  return netkit::ProxyMode::system();
}

std::expected<StartupConfig, StartupError> load_startup_config(const StartupEnv& env,
                                                               bool development) {
  auto data_dir = TRY(app_data_dir(env));
  auto file = read_file_config(data_dir);
  if (!file) return std::unexpected(StartupError{std::move(file.error())});
  auto server_url = settle_server_url(*file, development, env.server_url);
  if (!server_url) return std::unexpected(StartupError{std::move(server_url.error())});
  auto stores = test_store_endpoints(env.test_store_host);
  if (!stores) return std::unexpected(StartupError{std::move(stores.error())});
  // The console endpoints come from the same test store host as the store endpoints.
  auto consoles = test_console_endpoints(env.test_store_host);
  if (!consoles) return std::unexpected(StartupError{std::move(consoles.error())});
  auto slack = test_slack_base(env.test_slack_host);
  if (!slack) return std::unexpected(StartupError{std::move(slack.error())});
  auto wait_scale = test_wait_scale(env.test_wait_scale);
  if (!wait_scale) return std::unexpected(StartupError{std::move(wait_scale.error())});
  return StartupConfig{.data_dir = std::move(data_dir),
                       .server_url = *std::move(server_url),
                       .proxy = settle_proxy(env, *file),
                       .store_endpoints = *std::move(stores),
                       .console_endpoints = *std::move(consoles),
                       .slack_base_url = *std::move(slack),
                       .wait_scale = *wait_scale};
}

}  // namespace vantorium_desktop_lib
