/*
 * Checks the startup-configuration functions: how the server URL, data folder, proxy mode and
 * test-only endpoints are settled from the environment, config.json and the build kind, and the
 * exact error text for each refused value. Environment reads go through StartupEnv::from_process,
 * which with a false flag leaves the test-only variables checked here unset. ScopedEnv sets a
 * variable for a single test. Each rule table runs in a loop under SCOPED_TRACE, so a failure
 * names its input.
 */
#include "shell/startup_config.h"

#include <gtest/gtest.h>

#include <fstream>

#include "shell/test_store_host.h"
#include "tests/fakes/scoped_env.h"
#include "tests/fakes/temp_dir.h"

namespace vantorium_desktop_lib {
namespace {

// Binary mode keeps the bytes exactly as given, so the byte-order mark and invalid UTF-8 cases
// reach the parser unchanged.
void write_file(const std::filesystem::path& file, std::string_view text) {
  std::ofstream(file, std::ios::binary) << text;
}

TEST(StartupConfig, ServerUrlRules) {
  struct Case {
    std::optional<std::string> url;
    std::string expected;  // the URL, or the error text
  };
  const std::string bad_scheme = "must be https (http only for localhost)";
  const std::string extras = "must not contain credentials, query or fragment";
  const Case cases[] = {
      {std::nullopt, "https://api.vantorium.com/"},
      {"  https://example.com/base  ", "https://example.com/base/"},
      {"http://localhost:8080", "http://localhost:8080/"},
      {"http://127.0.0.1/", "http://127.0.0.1/"},
      {"http://[::1]:3000/", "http://[::1]:3000/"},
      {"http://example.com/",
       "invalid VANTORIUM_SERVER_URL / serverUrl `http://example.com/`: " + bad_scheme},
      {"ftp://localhost/",
       "invalid VANTORIUM_SERVER_URL / serverUrl `ftp://localhost/`: " + bad_scheme},
      {"https://user@example.com/",
       "invalid VANTORIUM_SERVER_URL / serverUrl `https://user@example.com/`: " + extras},
      {"https://:pw@example.com/",
       "invalid VANTORIUM_SERVER_URL / serverUrl `https://:pw@example.com/`: " + extras},
      {"https://example.com/?",
       "invalid VANTORIUM_SERVER_URL / serverUrl `https://example.com/?/`: " + extras},
      {"https://example.com/#top",
       "invalid VANTORIUM_SERVER_URL / serverUrl `https://example.com/#top/`: " + extras},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.url.value_or("(none)"));
    // The second argument marks a development build, and only then is config.json's URL used.
    const auto url = settle_server_url({.server_url = c.url, .proxy = std::nullopt}, true);
    EXPECT_EQ(url ? *url : url.error().message(), c.expected);
  }
  // A release build neither uses nor checks config.json's URL.
  EXPECT_EQ(settle_server_url({.server_url = "ftp://x", .proxy = std::nullopt}, false),
            "https://api.vantorium.com/");
  // The URL of a launch under automation is used in every build, over
  // config.json's, by the same rules.
  for (const bool development : {true, false}) {
    // The third argument is the automation URL: it wins over config.json's, gains its trailing
    // slash, and is refused with the same message as any other URL.
    EXPECT_EQ(settle_server_url({.server_url = "https://file.example/", .proxy = std::nullopt},
                                development, "http://127.0.0.1:4569"),
              "http://127.0.0.1:4569/");
    EXPECT_EQ(settle_server_url({}, development, "http://example.com/").error().message(),
              "invalid VANTORIUM_SERVER_URL / serverUrl `http://example.com/`: " + bad_scheme);
  }
}

TEST(StartupConfig, TheServerUrlVariableIsReadOnlyUnderAutomation) {
  fakes::ScopedEnv env;
  env.set("VANTORIUM_SERVER_URL", "http://127.0.0.1:4569/");
  // Without the automation flag the variable is ignored even when it is set.
  EXPECT_EQ(StartupEnv::from_process(false).server_url, std::nullopt);
  EXPECT_EQ(StartupEnv::from_process(true).server_url, "http://127.0.0.1:4569/");
}

TEST(StartupConfig, ReadsConfigJsonStrictly) {
  fakes::TempDir dir;
  const auto file = dir.path() / "config.json";
  const std::string read_error = "cannot read " + file.string() + ": ";
  struct Case {
    std::string text;
    std::string expected;  // "url|proxy" of the record, or the error text
  };
  // A JSON null counts as absent, an array fills the two fields in order, and field names are
  // case-sensitive. A byte-order mark or a non-UTF-8 byte makes the whole file unreadable.
  const Case cases[] = {
      {R"({"serverUrl": null, "proxy": "off"})", "-|off"},
      {R"(["https://a.example/", null])", "https://a.example/|-"},
      {"{}", "-|-"},
      {"", read_error + "EOF while parsing a value at line 1 column 0"},
      {R"({"Proxy": "off"})",
       read_error + "unknown field `Proxy`, expected `serverUrl` or `proxy` at line 1 column 8"},
      {R"({"proxy": "a", "proxy": "b"})",
       read_error + "duplicate field `proxy` at line 1 column 22"},
      {"\xEF\xBB\xBF{}", read_error + "expected value at line 1 column 1"},
      {"{\"proxy\": \"\xFF\"}", read_error + "stream did not contain valid UTF-8"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    write_file(file, c.text);
    const auto config = read_file_config(dir.path());
    const std::string got =
        config ? config->server_url.value_or("-") + "|" + config->proxy.value_or("-")
               : config.error().message();
    EXPECT_EQ(got, c.expected);
  }
  // A missing config.json is not an error: the read succeeds with an empty record.
  std::filesystem::remove(file);
  EXPECT_TRUE(read_file_config(dir.path()).has_value());
}

TEST(StartupConfig, DataFolderAndProxyChoice) {
  const StartupEnv base{.data_dir = std::nullopt,
                        .proxy = std::nullopt,
                        .xdg_data_home = std::nullopt,
                        .home = "/home/ann"};
  // With no override, the folder is HOME/.local/share plus the app identifier.
  auto env = base;
  EXPECT_EQ(app_data_dir(env).value(), "/home/ann/.local/share/com.vantorium.desktop");
  env.xdg_data_home = "/data";
  EXPECT_EQ(app_data_dir(env).value(), "/data/com.vantorium.desktop");
  env.xdg_data_home = "relative";  // not absolute: ignored
  EXPECT_EQ(app_data_dir(env).value(), "/home/ann/.local/share/com.vantorium.desktop");
  // A data_dir of only blanks is ignored, but any other value is used as written, with its
  // surrounding spaces kept.
  env.data_dir = " \t";
  EXPECT_EQ(app_data_dir(env).value(), "/home/ann/.local/share/com.vantorium.desktop");
  env.data_dir = " /tmp/v ";
  EXPECT_EQ(app_data_dir(env).value(), " /tmp/v ");
  // With neither HOME nor XDG_DATA_HOME the folder cannot be found, and the error says so.
  EXPECT_EQ(app_data_dir({}).error().message(),
            "cannot locate the app data folder: neither XDG_DATA_HOME nor HOME is set");

  const FileConfig none{};
  const FileConfig off{.server_url = std::nullopt, .proxy = "none"};
  // Neither source set means the system proxy, and config.json's "none" means a direct connection.
  EXPECT_EQ(settle_proxy(base, none), netkit::ProxyMode::system());
  EXPECT_EQ(settle_proxy(base, off), netkit::ProxyMode::direct());
  auto empty_env = base;
  empty_env.proxy = "";
  // A set but empty environment proxy still wins over config.json and selects the system proxy.
  EXPECT_EQ(settle_proxy(empty_env, off), netkit::ProxyMode::system());
  auto url_env = base;
  url_env.proxy = " socks5://Proxy:1080 ";
  // The environment value is trimmed, but its case is kept.
  EXPECT_EQ(settle_proxy(url_env, off), netkit::ProxyMode::proxy_url("socks5://Proxy:1080"));
}

TEST(StartupConfig, TestStoreHostIsALoopbackOriginOnly) {
  fakes::ScopedEnv env;
  env.set("VANTORIUM_TEST_STORE_HOST", "http://127.0.0.1:4567");
  EXPECT_EQ(StartupEnv::from_process(false).test_store_host, std::nullopt);
  EXPECT_EQ(StartupEnv::from_process(true).test_store_host, "http://127.0.0.1:4567");

  // With no host, the lookup base stays unset.
  EXPECT_EQ(test_store_endpoints(std::nullopt)->app_store_lookup_base, std::nullopt);
  const auto stores = test_store_endpoints("http://127.0.0.1:4567");
  ASSERT_TRUE(stores) << stores.error().message();
  // Each store gets its own path under the one origin. The console bases end in a slash and the
  // store bases do not.
  EXPECT_EQ(stores->app_store_search_base, "http://127.0.0.1:4567/search-service");
  EXPECT_EQ(stores->app_store_lookup_base, "http://127.0.0.1:4567");
  EXPECT_EQ(stores->app_store_web_base, "http://127.0.0.1:4567/web");
  EXPECT_EQ(stores->play_base, "http://127.0.0.1:4567/play");
  const auto consoles = test_console_endpoints("http://127.0.0.1:4567");
  ASSERT_TRUE(consoles) << consoles.error().message();
  EXPECT_EQ(consoles->app_store_connect_base, "http://127.0.0.1:4567/asc/");
  EXPECT_EQ(consoles->play_developer_base, "http://127.0.0.1:4567/androidpublisher/v3/");
  EXPECT_EQ(consoles->oauth_token_url, "http://127.0.0.1:4567/oauth2/token");
  EXPECT_EQ(test_console_endpoints(std::nullopt)->app_store_connect_base, std::nullopt);
  EXPECT_FALSE(test_console_endpoints("http://10.0.0.1:80"));
  for (const char* origin : {"https://127.0.0.1:4567", "http://apps.apple.com:80",
                             "http://10.0.0.1:80", "http://127.0.0.1", "http://127.0.0.1:1/x",
                             "http://u@127.0.0.1:1", "http://127.0.0.1:1/?q"}) {
    SCOPED_TRACE(origin);
    const auto refused = test_store_endpoints(origin);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().message(), "invalid VANTORIUM_TEST_STORE_HOST `" +
                                             std::string(origin) +
                                             "`: must be http://127.0.0.1:<port>");
  }
}

TEST(StartupConfig, TestSlackHostIsALoopbackOriginOnly) {
  fakes::ScopedEnv env;
  env.set("VANTORIUM_TEST_SLACK_HOST", "http://127.0.0.1:4568");
  EXPECT_EQ(StartupEnv::from_process(false).test_slack_host, std::nullopt);
  EXPECT_EQ(StartupEnv::from_process(true).test_slack_host, "http://127.0.0.1:4568");

  // No host is a success holding no base, not an error.
  EXPECT_EQ(test_slack_base(std::nullopt).value(), std::nullopt);
  EXPECT_EQ(test_slack_base("http://127.0.0.1:4568").value(), "http://127.0.0.1:4568");
  const auto refused = test_slack_base("https://hooks.slack.com");
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().message(),
            "invalid VANTORIUM_TEST_SLACK_HOST `https://hooks.slack.com`: must be "
            "http://127.0.0.1:<port>");
}

TEST(StartupConfig, TestWaitScaleIsAFactorFromZeroToOne) {
  fakes::ScopedEnv env;
  env.set("VANTORIUM_TEST_WAIT_SCALE", "0");
  EXPECT_EQ(StartupEnv::from_process(false).test_wait_scale, std::nullopt);
  EXPECT_EQ(StartupEnv::from_process(true).test_wait_scale, "0");

  // Unset means full waits, and both ends of the range from 0 to 1 are accepted.
  EXPECT_EQ(test_wait_scale(std::nullopt).value(), 1.0);
  EXPECT_EQ(test_wait_scale("0").value(), 0.0);
  EXPECT_EQ(test_wait_scale("0.25").value(), 0.25);
  EXPECT_EQ(test_wait_scale("1").value(), 1.0);
  // Parsing is strict: a leading blank, a unit suffix, nan and inf are refused along with
  // out-of-range values.
  for (const char* text : {"", "-0.5", "1.5", "nan", "inf", "0.5s", " 0", "half"}) {
    SCOPED_TRACE(text);
    const auto refused = test_wait_scale(std::string(text));
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().message(), "invalid VANTORIUM_TEST_WAIT_SCALE `" + std::string(text) +
                                             "`: must be a number from 0 to 1");
  }
}

}  // namespace
}  // namespace vantorium_desktop_lib
