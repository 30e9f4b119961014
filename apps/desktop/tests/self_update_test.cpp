/*
 * Tests self-updating in two layers. SelfUpdate is driven through ScriptedUpdater, an Updater
 * whose check, download and install answers the test sets. Each test reads the statuses SelfUpdate
 * publishes: idle, checking, available, downloading with whole-percent progress, ready or error,
 * and the restart that follows Ready after a delay. Version parsing and reading the version from a
 * signature's trusted comment are checked directly. LinuxUpdater runs against a FakeServer, a test
 * signing key and a temporary install folder. Those tests cover the manifest, the signature and
 * checksum checks, the file the package streams into beside the program, that file's removal on
 * failure or stop, and the replacement of the program.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string>
#include <thread>
#include <vector>

#include <fmt/format.h>

#include <nlohmann/json.hpp>

#include "apps/desktop/tests/update_signing.h"
#include "shell/host/linux_updater.h"
#include "shell/host/self_update.h"
#include "shell/host/update_signature.h"
#include "shell/host/update_version.h"
#include "tests/fakes/closed_port.h"
#include "tests/fakes/fake_server.h"
#include "tests/fakes/temp_dir.h"

namespace vantorium_desktop_lib {
namespace {

using engine::UpdateState;
using engine::UpdateStatus;

// An updater whose answers the test scripts.
struct ScriptedUpdater {
  std::mutex mutex;
  // Starts as a successful check that offers nothing.
  std::expected<std::optional<UpdateOffer>, UpdateCheckFailure> check_answer = std::nullopt;
  // Each pair is a received length and an optional total. Every download feeds them to the
  // progress callback in order.
  std::vector<std::pair<std::size_t, std::optional<std::uint64_t>>> chunks;
  std::expected<void, std::string> download_answer;
  std::expected<void, std::string> install_answer;
  int checks = 0;
  int downloads = 0;

  // Every Updater the factory makes refers back to this script. Answers set after make() therefore
  // still apply, and checks and downloads count across instances. The script must outlive the
  // SelfUpdate.
  UpdaterFactory factory() {
    struct Instance final : Updater {
      explicit Instance(ScriptedUpdater& script) : script(script) {}
      std::expected<std::optional<UpdateOffer>, UpdateCheckFailure> check(
          std::stop_token) override {
        ++script.checks;
        return script.check_answer;
      }
      std::expected<PackageFile, std::string> download(const UpdateOffer&,
                                                       const DownloadProgress& progress,
                                                       std::stop_token) override {
        ++script.downloads;
        // Progress is reported before the scripted answer, so a failing download still publishes
        // its chunks.
        for (const auto& [length, total] : script.chunks) progress(length, total);
        if (!script.download_answer) return std::unexpected(script.download_answer.error());
        return PackageFile();
      }
      std::expected<void, std::string> install(const UpdateOffer&, PackageFile) override {
        return script.install_answer;
      }
      ScriptedUpdater& script;
    };
    return [this]() -> std::expected<std::unique_ptr<Updater>, std::string> {
      return std::make_unique<Instance>(*this);
    };
  }
};

// Only the version varies. "Faster checks" is the notes text the check test expects to see in the
// status.
UpdateOffer offer(std::string version) {
  return {.version = std::move(version),
          .notes = "Faster checks",
          .url = "u",
          .signature = "s",
          .sha256 = std::nullopt};
}

struct SelfUpdateTest : ::testing::Test {
  // restart_delay is how long the restart callback waits after Ready. Tests pass one millisecond
  // to see the restart, or an hour so the object is gone before it would fire.
  SelfUpdate& make(std::chrono::milliseconds restart_delay = kRestartDelay) {
    // Each call builds a fresh SelfUpdate at version "0.1.2". The publish callback takes the mutex
    // so events() can copy published safely while statuses are added.
    update.emplace(
        "0.1.2", script.factory(),
        [this](const UpdateStatus& status) {
          std::lock_guard lock(mutex);
          published.push_back(status);
        },
        [this] { restarted = true; }, restart_delay);
    return *update;
  }
  std::vector<UpdateStatus> events() {
    std::lock_guard lock(mutex);
    return published;
  }

  ScriptedUpdater script;
  std::mutex mutex;
  std::vector<UpdateStatus> published;
  // Atomic because the restart callback may set it on another thread while the test polls it.
  std::atomic<bool> restarted = false;
  // Declared last, so it is destroyed first, before the script and fields its callbacks point to.
  std::optional<SelfUpdate> update;
};

TEST_F(SelfUpdateTest, StartsIdleAndACheckFindsAnUpdate) {
  SelfUpdate& self = make();
  EXPECT_EQ(self.read_status(), UpdateStatus::idle("0.1.2"));
  script.check_answer = offer("0.2.0");
  // A check publishes Checking, then the found status, which is also its return value.
  const auto found = self.check({});
  ASSERT_TRUE(found);
  EXPECT_EQ(found->state, UpdateState::Available);
  EXPECT_EQ(found->latest, "0.2.0");
  EXPECT_EQ(found->notes, "Faster checks");
  const auto seen = events();
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0].state, UpdateState::Checking);
  EXPECT_EQ(seen[1], *found);
}

TEST_F(SelfUpdateTest, AFailedCheckKeepsTheEarlierUpdatePending) {
  SelfUpdate& self = make();
  script.check_answer = offer("0.2.0");
  ASSERT_TRUE(self.check({}));
  // Unlike the unreachable failures further down, this one turns the status to Error and becomes
  // an UpdateFailed error.
  script.check_answer = std::unexpected(std::string("offline"));
  const auto failed = self.check({});
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error(),
            engine::ApiError(engine::ErrorCode::UpdateFailed, "update check failed: offline"));
  EXPECT_EQ(self.read_status().state, UpdateState::Error);
  EXPECT_EQ(self.read_status().error, "update check failed: offline");
  // The 0.2.0 offer from the first check survives the failed check. Installing does not check
  // again, so checks stays at 2.
  EXPECT_TRUE(self.download_and_install({}));
  EXPECT_EQ(script.checks, 2);
}

// An offline check is no alarm: the status stays as it was, with the
// reason in words, and the failure is the connection's.
TEST_F(SelfUpdateTest, ACheckThatCannotReachTheServiceLeavesTheStatusQuiet) {
  SelfUpdate& self = make();
  script.check_answer =
      std::unexpected(UpdateCheckFailure("transport error: Could not resolve host: x", true));
  const auto offline = self.check({});
  ASSERT_FALSE(offline);
  EXPECT_EQ(offline.error().code, engine::ErrorCode::NetworkError);
  UpdateStatus quiet = UpdateStatus::idle("0.1.2");
  // The status stays idle and carries kUpdateServiceUnreachable as its error, not the transport's
  // message.
  quiet.error = std::string(kUpdateServiceUnreachable);
  EXPECT_EQ(self.read_status(), quiet);
  EXPECT_EQ(events().back(), quiet);

  // An update found before stays offered.
  script.check_answer = offer("0.2.0");
  ASSERT_TRUE(self.check({}));
  script.check_answer = std::unexpected(UpdateCheckFailure("timed out", true));
  ASSERT_FALSE(self.check({}));
  // The earlier offer stays Available, now with the unreachable note as its error.
  EXPECT_EQ(self.read_status().state, UpdateState::Available);
  EXPECT_EQ(self.read_status().latest, "0.2.0");
  EXPECT_EQ(self.read_status().error, kUpdateServiceUnreachable);
}

TEST_F(SelfUpdateTest, ProgressIsPublishedPerWholePercentAndNeverReaches100BeforeInstalling) {
  SelfUpdate& self = make(std::chrono::milliseconds(1));
  script.check_answer = offer("0.2.0");
  ASSERT_TRUE(self.check({}));
  // Worked with totals of 1000: the lengths add up to 10, 11, 20, 2020 and 2025, or 1%, 1.1%, 2%,
  // 202% and 202.5%. Downloading starts at 0. Then 1 is published, 1.1 rounds down to 1 and is not
  // published again, and 2 follows. Both overshoots are held at 99 and published once, so 100 only
  // appears with Ready.
  script.chunks = {{10, 1000}, {1, 1000}, {9, 1000}, {2000, 1000}, {5, 1000}};
  ASSERT_TRUE(self.download_and_install({}));
  std::vector<std::optional<double>> progress;
  for (const auto& status : events()) {
    if (status.state == UpdateState::Downloading) progress.push_back(status.progress);
  }
  EXPECT_EQ(progress, (std::vector<std::optional<double>>{0.0, 1.0, 2.0, 99.0}));
  EXPECT_EQ(events().back().state, UpdateState::Ready);
  EXPECT_EQ(events().back().progress, 100.0);
  // The restart comes on another thread after its 1 ms delay, so the test polls for it, bounded at
  // 30 seconds.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (!restarted && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  EXPECT_TRUE(restarted);
  // While ready, a check answers the status without asking the service.
  EXPECT_EQ(self.check({})->state, UpdateState::Ready);
  // Still one check: a Ready status answers without asking the updater.
  EXPECT_EQ(script.checks, 1);
}

TEST_F(SelfUpdateTest, WithoutATotalTheProgressStaysAtZero) {
  SelfUpdate& self = make(std::chrono::hours(1));
  script.check_answer = offer("0.2.0");
  // With no total, or a total of zero, no percentage can be formed, so every Downloading status
  // stays at 0.
  script.chunks = {{10, std::nullopt}, {10, 0}};
  ASSERT_TRUE(self.download_and_install({}));
  for (const auto& status : events()) {
    if (status.state == UpdateState::Downloading) {
      EXPECT_EQ(status.progress, 0.0);
    }
  }
  EXPECT_FALSE(restarted);  // the restart waits its delay; the object ends first
}

TEST_F(SelfUpdateTest, AFailedInstallationKeepsTheUpdateForTheNextTry) {
  SelfUpdate& self = make(std::chrono::hours(1));
  script.check_answer = offer("0.2.0");
  // The download's error text ends up in the install-failed message.
  script.download_answer = std::unexpected(std::string("the signature does not match the package"));
  const auto failed = self.download_and_install({});
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error().message,
            "update install failed: the signature does not match the package");
  EXPECT_EQ(self.read_status().state, UpdateState::Error);
  // The failed attempt clears any progress from the status.
  EXPECT_EQ(self.read_status().progress, std::nullopt);
  script.download_answer = {};
  EXPECT_TRUE(self.download_and_install({}));
  // The retry reuses the offer from the first check: one check, two downloads.
  EXPECT_EQ(script.checks, 1);
  EXPECT_EQ(script.downloads, 2);
}

TEST_F(SelfUpdateTest, NothingFoundMeansNothingToInstall) {
  SelfUpdate& self = make();
  // No check has found anything, so installing is refused as invalid input and the status stays
  // idle.
  const auto nothing = self.download_and_install({});
  ASSERT_FALSE(nothing);
  EXPECT_EQ(nothing.error(), engine::ApiError::invalid_input("no update is available"));
  EXPECT_EQ(self.read_status(), UpdateStatus::idle("0.1.2"));
}

// The Linux updater against a fake update service on 127.0.0.1, installing
// into a temporary install folder.
TEST_F(SelfUpdateTest, AnOfferThatIsNotNewerOrNoVersionIsRefused) {
  auto& update = make();
  // Versions equal to or older than 0.1.2 are refused, with "0.1" read as 0.1.0 and so older. A
  // string that is not a version number gets its own message.
  const std::pair<std::string, std::string> cases[] = {
      {"0.0.1",
       "the update service offered version 0.0.1, which is not newer than this one (0.1.2)"},
      {"0.1.2",
       "the update service offered version 0.1.2, which is not newer than this one (0.1.2)"},
      {"0.1", "the update service offered version 0.1, which is not newer than this one (0.1.2)"},
      {"x/../../evil", "the update service offered no valid version number"},
  };
  for (const auto& [version, why] : cases) {
    script.check_answer = offer(version);
    const auto checked = update.check({});
    ASSERT_FALSE(checked) << version;
    EXPECT_EQ(checked.error().message, "update check failed: " + why);
    EXPECT_EQ(update.read_status().state, UpdateState::Error);
  }
  // Nothing refused is kept to install.
  script.check_answer = std::nullopt;
  EXPECT_EQ(update.download_and_install({}).error().message, "no update is available");
  EXPECT_EQ(script.downloads, 0);
  // 0.1.10 counts as newer than 0.1.2 because parts compare as numbers, not as text.
  script.check_answer = offer("0.1.10");
  ASSERT_TRUE(update.check({}));
  EXPECT_EQ(update.read_status().latest, "0.1.10");
}

TEST(UpdateVersion, ReadsOnlyPlainVersionNumbers) {
  // Only one to four parts of plain decimal digits separated by single dots are read. A nine-digit
  // part is accepted and a ten-digit one is refused, and signs, hex and spaces fail.
  for (const std::string_view good : {"0", "0.1.2", "10.20.30.40", "999999999.0"}) {
    EXPECT_TRUE(UpdateVersion::parse(good)) << good;
  }
  for (const std::string_view bad : {"", "1.", ".1", "1..2", "1.2.3.4.5", "1.2-beta", "a/b",
                                     "x/../../evil", "1 .2", "1234567890", "+1", "0x1"}) {
    EXPECT_FALSE(UpdateVersion::parse(bad)) << bad;
  }
  EXPECT_LT(*UpdateVersion::parse("0.1.9"), *UpdateVersion::parse("0.1.10"));
  // Missing trailing parts count as zero.
  EXPECT_EQ(*UpdateVersion::parse("1.2"), *UpdateVersion::parse("1.2.0"));
  EXPECT_GT(*UpdateVersion::parse("2"), *UpdateVersion::parse("1.99.99"));
  // The version comes from the comment's "version:" entry, with entries split by tab or space. In
  // "file:version:2" the key does not start an entry, so no version is found.
  EXPECT_EQ(trusted_comment_version("timestamp:1\tfile:v\tversion:0.2.0"), "0.2.0");
  EXPECT_EQ(trusted_comment_version("version:1.0 file:v"), "1.0");
  EXPECT_EQ(trusted_comment_version("timestamp:1\tfile:version:2"), std::nullopt);
}

struct LinuxUpdaterTest : ::testing::Test {
  LinuxUpdaterTest() {
    // Each test starts with an owner-executable "old program" at the install path, so a failed
    // update can be shown to leave it unchanged.
    std::ofstream(install(), std::ios::binary) << "old program";
    std::filesystem::permissions(install(), std::filesystem::perms::owner_all);
  }
  std::filesystem::path install() const { return dir.path() / "vantorium"; }
  // What lies beside the installed program: a download's file, or nothing.
  std::vector<std::string> beside() const {
    std::vector<std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
      if (entry.path() != install()) files.push_back(entry.path().string());
    }
    return files;
  }
  // Bodies are capped at 1024 bytes. The small test packages fit and the 4096-byte one does not.
  static netkit::HttpConfig capped() {
    netkit::HttpConfig config;
    config.max_body_bytes = 1024;
    return config;
  }

  // The check URL fills the endpoint template with linux, x86_64 and 0.1.2, giving the path the
  // tests serve the manifest on.
  LinuxUpdater updater(netkit::HttpConfig config = capped()) {
    return LinuxUpdater(
        *netkit::HttpClient::build(config),
        {.check_url = server.url(fill_update_endpoint(
             "/v1/updates/{{target}}/{{arch}}/{{current_version}}", "linux", "x86_64", "0.1.2")),
         .public_key = key.public_key_base64(),
         .install_path = install()});
  }

  // The manifest always offers 0.2.0 at the served package path. A sha256 field is added only when
  // one is given.
  std::string manifest(std::string signature, std::string_view sha256 = {}) {
    nlohmann::json manifest = {{"version", "0.2.0"},
                               {"notes", "New"},
                               {"url", server.url("/packages/vantorium-0.2.0")},
                               {"signature", std::move(signature)}};
    if (!sha256.empty()) manifest["sha256"] = sha256;
    return manifest.dump();
  }

  fakes::TempDir dir;
  fakes::FakeServer server;
  desktop_tests::UpdateSigningKey key;
};

TEST_F(LinuxUpdaterTest, ASignedPackageIsInstalled) {
  const std::string package = "new program";
  server.on("GET", "/v1/updates/linux/x86_64/0.1.2",
            {{200, manifest(key.signature_base64(package))}});
  server.on("GET", "/packages/vantorium-0.2.0", {{200, package}});
  LinuxUpdater linux = updater();
  const auto found = linux.check({});
  ASSERT_TRUE(found && *found) << (found ? "" : found.error().message);
  EXPECT_EQ((*found)->version, "0.2.0");
  std::size_t received = 0;
  auto downloaded =
      linux.download(**found, [&](std::size_t length, auto) { received += length; }, {});
  ASSERT_TRUE(downloaded) << downloaded.error();
  EXPECT_EQ(received, package.size());
  ASSERT_TRUE(linux.install(**found, *std::move(downloaded)));
  EXPECT_EQ(fakes::read_file(install()), package);
  // After installing, the program must still be executable by its owner.
  EXPECT_EQ(std::filesystem::status(install()).permissions() & std::filesystem::perms::owner_exec,
            std::filesystem::perms::owner_exec);
}

TEST_F(LinuxUpdaterTest, ATamperedOrForeignPackageIsRefused) {
  // A second key with another key id. Its signature is refused as coming from another key rather
  // than as a mismatch.
  const desktop_tests::UpdateSigningKey other("KEYID-02");
  struct Case {
    std::string signature;
    std::string_view sha256;
    std::string_view message;
  };
  // The served bytes are "tampered" in every case, and each case must be refused at download with
  // its own message and no file left behind.
  const Case cases[] = {
      {key.signature_base64("new program"), {}, "the signature does not match the package"},
      {other.signature_base64("tampered"), {}, "the package was signed with another key"},
      {"bm90IGEgc2lnbmF0dXJl", {}, "the signature is incomplete"},
      // A checksum of other bytes: the download is not the package announced.
      {key.signature_base64("tampered"),
       "7e3a5e4b8d7c0f2d7f8a2a8f1c4b3b1e7c5e7b3a1d0c9e8f7a6b5c4d3e2f1a0b",
       "the package does not match its checksum"},
  };
  server.on("GET", "/packages/vantorium-0.2.0", {{200, "tampered"}});
  for (const auto& [signature, sha256, message] : cases) {
    server.on("GET", "/v1/updates/linux/x86_64/0.1.2", {{200, manifest(signature, sha256)}});
    LinuxUpdater linux = updater();
    const auto found = linux.check({});
    ASSERT_TRUE(found && *found);
    const auto downloaded = linux.download(**found, [](std::size_t, auto) {}, {});
    ASSERT_FALSE(downloaded);
    EXPECT_EQ(downloaded.error(), message);
    // The refused download's file was removed.
    EXPECT_EQ(beside(), std::vector<std::string>{});
  }
  EXPECT_EQ(fakes::read_file(install()), "old program");
}

TEST_F(LinuxUpdaterTest, AManifestVersionThatIsNoVersionNumberIsRefused) {
  // A trailing space counts as no version number. An empty version is refused as missing.
  for (const std::string version : {"x/../../evil", "a/b", "0.2.0 ", ""}) {
    nlohmann::json body = nlohmann::json::parse(manifest(key.signature_base64("p")));
    body["version"] = version;
    server.on("GET", "/v1/updates/linux/x86_64/0.1.2", {{200, body.dump()}});
    const auto found = updater().check({});
    ASSERT_FALSE(found) << version;
    EXPECT_EQ(found.error().message, version.empty()
                                         ? "the update manifest has no \"version\""
                                         : "the update manifest's version is not a version number");
  }
}

TEST_F(LinuxUpdaterTest, TheSignedCommentMustNameTheOfferedVersion) {
  const std::string package = "old but signed";
  server.on("GET", "/packages/vantorium-0.2.0", {{200, package}});
  // The manifest offers 0.2.0, but the signed comment names 0.0.1 or no version, so an older
  // signed package cannot pass as the offered one.
  const std::pair<std::string, std::string> cases[] = {
      {key.signature_base64(package, "0.0.1"), "the signed package is version 0.0.1, not 0.2.0"},
      {key.signature_base64(package, ""), "the signature does not name the package's version"},
  };
  for (const auto& [signature, message] : cases) {
    server.on("GET", "/v1/updates/linux/x86_64/0.1.2", {{200, manifest(signature)}});
    LinuxUpdater linux = updater();
    const auto found = linux.check({});
    ASSERT_TRUE(found && *found);
    const auto downloaded = linux.download(**found, [](std::size_t, auto) {}, {});
    ASSERT_FALSE(downloaded);
    EXPECT_EQ(downloaded.error(), message);
  }
  EXPECT_EQ(fakes::read_file(install()), "old program");
}

TEST_F(LinuxUpdaterTest, TheNewProgramIsWrittenToAFreshFileOnly) {
  const std::string package = "new program";
  server.on("GET", "/v1/updates/linux/x86_64/0.1.2",
            {{200, manifest(key.signature_base64(package))}});
  server.on("GET", "/packages/vantorium-0.2.0", {{200, package}});
  LinuxUpdater linux = updater();
  const auto found = linux.check({});
  ASSERT_TRUE(found && *found);
  auto downloaded = linux.download(**found, [](std::size_t, auto) {}, {});
  ASSERT_TRUE(downloaded) << downloaded.error();
  // The verified package waits in one new file beside the program.
  ASSERT_EQ(beside(), std::vector{downloaded->path().string()});
  EXPECT_EQ(fakes::read_file(downloaded->path()), package);
  ASSERT_TRUE(linux.install(**found, *std::move(downloaded)));
  EXPECT_EQ(fakes::read_file(install()), package);
  // Nothing is left beside the program.
  EXPECT_EQ(beside(), std::vector<std::string>{});

  // A program that cannot be replaced (here a folder in its place) stays,
  // and the package's file goes.
  const std::filesystem::path folder = dir.path() / "in-the-way";
  fakes::write_file(folder / "kept", "x");
  // Uses the check URL directly, without the template, and a folder as install path. The offer
  // from the earlier check is reused for its download.
  LinuxUpdater blocked(*netkit::HttpClient::build(capped()),
                       {.check_url = server.url("/v1/updates/linux/x86_64/0.1.2"),
                        .public_key = key.public_key_base64(),
                        .install_path = folder});
  auto again = blocked.download(**found, [](std::size_t, auto) {}, {});
  ASSERT_TRUE(again) << again.error();
  const auto refused = blocked.install(**found, *std::move(again));
  ASSERT_FALSE(refused);
  EXPECT_TRUE(refused.error().starts_with("cannot replace ")) << refused.error();
  EXPECT_EQ(fakes::read_file(folder / "kept"), "x");
  // The folder in the way stays and the package's file is gone.
  EXPECT_EQ(beside(), std::vector{folder.string()});
}

// The package goes to its file as it arrives: while the rest is still to
// come, the file beside the program already holds the first half. A stop
// then ends the download, and its file goes with it.
TEST_F(LinuxUpdaterTest, ThePackageIsWrittenToItsFileAsItArrivesAndAStopLeavesNothing) {
  const std::string package(1000, 'p');
  server.on("GET", "/v1/updates/linux/x86_64/0.1.2",
            {{200, manifest(key.signature_base64(package))}});
  fakes::Reply slow(200, package, {{"Content-Type", "application/octet-stream"}});
  // The pause falls after the first half of the body, so the download sits midway.
  slow.body_pause = std::chrono::minutes(10);  // until the server stops
  server.on("GET", "/packages/vantorium-0.2.0", {slow});
  netkit::HttpConfig patient = capped();
  // The longer request timeout keeps the client waiting through the pause until the stop comes.
  patient.request_timeout = std::chrono::minutes(10);
  LinuxUpdater linux = updater(patient);
  const auto found = linux.check({});
  ASSERT_TRUE(found && *found);

  std::atomic<bool> ended = false;
  std::optional<std::expected<PackageFile, std::string>> downloaded;
  // jthread hands its own stop token to download, and request_stop later ends it.
  std::jthread download([&](std::stop_token stop) {
    downloaded = linux.download(**found, {}, stop);
    ended = true;
  });
  const std::string first_half = package.substr(0, package.size() / 2);
  std::string written;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  // Polls for up to 60 seconds until the one file beside the program holds exactly the first 500
  // bytes.
  while (written != first_half && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    const auto files = beside();
    if (files.size() == 1) written = fakes::read_file(files[0]);
  }
  EXPECT_EQ(written, first_half);
  // The download has not ended, so the file was written before the body was complete.
  EXPECT_FALSE(ended);

  download.request_stop();
  // The thread writes downloaded, so it is joined before downloaded is read.
  download.join();
  ASSERT_TRUE(downloaded && !*downloaded);
  EXPECT_EQ(downloaded->error(), "request cancelled");
  EXPECT_EQ(beside(), std::vector<std::string>{});
  EXPECT_EQ(fakes::read_file(install()), "old program");
}

TEST_F(LinuxUpdaterTest, AnswersWithoutAnUpdateOrWithAFailure) {
  // A 204 means no update: the check succeeds with nothing offered.
  server.on("GET", "/v1/updates/linux/x86_64/0.1.2", {{204}});
  EXPECT_EQ(updater().check({}), std::nullopt);
  // A service that answers badly is its failure; one never reached is not.
  server.on("GET", "/v1/updates/linux/x86_64/0.1.2", {{500, "down"}});
  const auto refused = updater().check({});
  ASSERT_FALSE(refused);
  // A 500 did reach the service, so the failure is not marked unreachable.
  EXPECT_FALSE(refused.error().unreachable) << refused.error().message;
  const fakes::ClosedPort closed;
  netkit::HttpConfig config;
  // ClosedPort gives a URL where nothing accepts the connection, so the failure is marked
  // unreachable.
  const auto offline =
      LinuxUpdater(*netkit::HttpClient::build(config),
                   {.check_url = closed.base_url() + "/v1/updates/linux/x86_64/0.1.2",
                    .public_key = key.public_key_base64(),
                    .install_path = install()})
          .check({});
  ASSERT_FALSE(offline);
  EXPECT_TRUE(offline.error().unreachable) << offline.error().message;
  server.on("GET", "/packages/vantorium-0.2.0", {{404, "gone"}});
  // A download needs no check first. A 404 comes back as the HTTP status in words.
  const auto failed = updater().download({.version = "0.2.0",
                                          .notes = std::nullopt,
                                          .url = server.url("/packages/vantorium-0.2.0"),
                                          .signature = "x",
                                          .sha256 = std::nullopt},
                                         [](std::size_t, auto) {}, {});
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error(), "Download request failed with status: 404 Not Found");
  // A package past the cap is refused as it arrives.
  server.on("GET", "/packages/vantorium-0.2.0", {{200, std::string(4096, 'x')}});
  // 4096 bytes exceed the 1024-byte cap set by capped().
  EXPECT_FALSE(updater().download({.version = "0.2.0",
                                   .notes = std::nullopt,
                                   .url = server.url("/packages/vantorium-0.2.0"),
                                   .signature = "x",
                                   .sha256 = std::nullopt},
                                  [](std::size_t, auto) {}, {}));
  // Neither failed download left a file, nor touched the program.
  EXPECT_EQ(beside(), std::vector<std::string>{});
  EXPECT_EQ(fakes::read_file(install()), "old program");
}

}  // namespace
}  // namespace vantorium_desktop_lib
