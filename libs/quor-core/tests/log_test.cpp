/*
 * Checks the log filter, the setup taken from outside values, the observer hook and the line
 * written to standard output. set_filter parses a comma-separated list of directives, each a level
 * or a target with an optional level, and enabled(level, target) says whether a record passes.
 * init takes an optional filter value and an optional colour-off value. The observer receives each
 * record that passes. The fixture's TearDown clears the observer and reinitialises with both
 * values unset, so no test's filter leaks into the next.
 */
#include "quor-core/log.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace quor_core::log {
namespace {

using ::testing::MatchesRegex;

class LogTest : public ::testing::Test {
 protected:
  void TearDown() override {
    set_observer(nullptr);
    init(std::nullopt, std::nullopt);
  }
};

// Level names are case-insensitive and numbers map to levels, with 3 acting as info and 0 as off.
// Among directives, the one naming the longest target prefix decides, whatever the order. A later
// directive for the same target, or a later bare level, replaces an earlier one. Empty directives
// are ignored, and a space after a comma makes the whole value invalid.
TEST_F(LogTest, FilterDirectives) {
  struct Case {
    std::string_view directives;
    bool valid;
    Level level;
    std::string_view target;
    bool passes;
  };
  const std::vector<Case> cases = {
      {"info", true, Level::Info, "storage::db", true},
      {"info", true, Level::Debug, "storage::db", false},
      {"INFO", true, Level::Error, "engine", true},
      {"Warn", true, Level::Info, "engine", false},
      {"3", true, Level::Info, "engine", true},
      {"3", true, Level::Debug, "engine", false},
      // Set and empty: no directives, nothing passes.
      {"", true, Level::Error, "engine", false},
      {",", true, Level::Error, "engine", false},
      {"off", true, Level::Error, "engine", false},
      {"0", true, Level::Error, "engine", false},
      // A target alone lets every level through, for that target only.
      {"storage", true, Level::Trace, "storage::db", true},
      {"storage", true, Level::Error, "netkit::client", false},
      {"storage=", true, Level::Trace, "storage::db", true},
      // Targets cover what they are a prefix of; the longest covering one decides.
      {"storage=debug", true, Level::Debug, "storage::db", true},
      {"storage=debug", true, Level::Trace, "storage::db", false},
      {"warn,netkit::client=trace", true, Level::Trace, "netkit::client", true},
      {"warn,netkit::client=trace", true, Level::Info, "netkit::pace", false},
      {"netkit::client=trace,netkit=error", true, Level::Warn, "netkit::pace", false},
      {"netkit::client=trace,netkit=error", true, Level::Debug, "netkit::client", true},
      {"debug,storage=off", true, Level::Error, "storage::sql", false},
      {"debug,storage=off", true, Level::Debug, "engine::jobs", true},
      {"storage=DEBUG,storage=error", true, Level::Warn, "storage::db", false},
      {"info,,warn", true, Level::Info, "engine", false},
      // One invalid directive discards the whole value: "info" applies.
      {"trace,storage=loud", false, Level::Debug, "storage::db", false},
      {"trace,storage=loud", false, Level::Info, "storage::db", true},
      {"debug, storage=trace", false, Level::Debug, "engine", false},
      {"a=info=debug", false, Level::Info, "a", true},
      {"=debug", false, Level::Debug, "engine", false},
      {"engine[job]=debug", false, Level::Info, "engine", true},
  };
  // Each set_filter call replaces the previous filter, and its return value says whether every
  // directive was valid.
  for (const Case& c : cases) {
    EXPECT_EQ(set_filter(c.directives), c.valid) << '"' << c.directives << '"';
    EXPECT_EQ(enabled(c.level, c.target), c.passes)
        << '"' << c.directives << "\" " << c.target << " level " << static_cast<int>(c.level);
  }
}

// init is rerun for every case, and each call replaces the filter left by the previous one.
TEST_F(LogTest, EnvironmentValueChoosesTheFilter) {
  struct Case {
    std::optional<std::string_view> value;
    bool info_passes;
    bool debug_passes;
  };
  const std::vector<Case> cases = {
      {std::nullopt, true, false},       // unset: "info"
      {"", false, false},                // set and empty: nothing
      {"debug", true, true},             //
      {"debug,storage=x", true, false},  // invalid directive: "info"
      {"debug\xff", true, false},        // not UTF-8: "info"
  };
  for (const Case& c : cases) {
    init(c.value, std::nullopt);
    EXPECT_EQ(enabled(Level::Info, "engine"), c.info_passes) << c.value.value_or("(unset)");
    EXPECT_EQ(enabled(Level::Debug, "engine"), c.debug_passes) << c.value.value_or("(unset)");
  }
}

// Two records are filtered out, one by the info level and one by netkit=warn, so the observer gets
// only the warn record, with its fields in the order given. Standard output is captured only to
// keep the printed line out of the test log.
TEST_F(LogTest, ObserverGetsOnlyRecordsThatPass) {
  std::vector<Record> seen;
  set_observer([&](const Record& r) { seen.push_back(r); });
  init("info,netkit=warn", "1");
  ::testing::internal::CaptureStdout();
  debug("storage::db", "hidden");
  info("netkit::client", "hidden");
  warn("netkit::client", "retrying request", {{"attempt", "2"}, {"status", "503"}});
  ::testing::internal::GetCapturedStdout();
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].level, Level::Warn);
  EXPECT_EQ(seen[0].target, "netkit::client");
  EXPECT_EQ(seen[0].message, "retrying request");
  using Fields = std::vector<std::pair<std::string, std::string>>;
  EXPECT_EQ(seen[0].fields, (Fields{{"attempt", "2"}, {"status", "503"}}));
}

// Colour is on when the second init value is unset or empty, and off for "1". A line holds a UTC
// timestamp with microseconds, two spaces, the level padded to five columns, the target, a colon,
// the message, then key=value fields. A newline becomes backslash n and an escape byte becomes the
// text \x1b, so one event cannot span lines or drive the terminal.
TEST_F(LogTest, WritesOneLinePerEventToStandardOutput) {
  struct Case {
    std::optional<std::string_view> no_color;
    bool coloured;
  };
  const std::vector<Case> cases = {{std::nullopt, true}, {"", true}, {"1", false}};
  for (const Case& c : cases) {
    init("info", c.no_color);
    ::testing::internal::CaptureStdout();
    info("storage::db", "requeued\ninterrupted jobs", {{"count", "3"}, {"path", "a\x1b[2Jb"}});
    const std::string out = ::testing::internal::GetCapturedStdout();
    // The only newline is the final byte, which shows that the message's embedded newline was
    // escaped.
    EXPECT_EQ(out.find('\n'), out.size() - 1) << out;
    EXPECT_EQ(out.find("\x1b[2J"), std::string::npos) << out;  // no escape from the fields
    if (c.coloured) {
      EXPECT_NE(out.find("\x1b[32m INFO\x1b[m"), std::string::npos) << out;
    } else {
      EXPECT_THAT(out, MatchesRegex("[0-9]{4}-[0-9]{2}-[0-9]{2}T[0-9]{2}:[0-9]{2}:[0-9]{2}"
                                    "\\.[0-9]{6}Z  INFO storage::db: requeued\\\\ninterrupted "
                                    "jobs count=3 path=a\\\\x1b\\[2Jb\n"));
    }
  }
}

}  // namespace
}  // namespace quor_core::log
