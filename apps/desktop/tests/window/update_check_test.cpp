// The automatic update check of the real program: a while after its start
// (twenty seconds for a user, at once here) it asks the vendor's service (a
// fake here) for an update for its platform and version, and the update on
// offer becomes the program's update status.
#include <string>
#include <vector>

#include "tests/fakes/fake_server.h"
#include "tests/window/window_fixture.h"

namespace desktop_window {
namespace {

// The platform and processor the program names in its update check.
#if defined(__linux__) && defined(__x86_64__)
constexpr char kPlatform[] = "linux/x86_64";
#elif defined(__linux__) && defined(__aarch64__)
constexpr char kPlatform[] = "linux/aarch64";
#endif

class UpdateCheckWindow : public DesktopWindow {
 protected:
  UpdateCheckWindow() {
    const nlohmann::json manifest = {{"version", "99.0.0"},
                                     {"notes", "Faster rank checks."},
                                     {"url", vendor_.url("/packages/vantorium-99.0.0")},
                                     {"signature", "not needed to offer it"}};
    vendor_.on("GET", check_path(),
               {{200, manifest.dump(), {{"Content-Type", "application/json"}}}});
  }

  std::vector<std::string> more_env() const override {
    return {"VANTORIUM_SERVER_URL=" + vendor_.base_url(), "VANTORIUM_TEST_WAIT_SCALE=0"};
  }

  static std::string check_path() {
    return "/v1/updates/" + std::string(kPlatform) + "/" + VANTORIUM_VERSION;
  }

  fakes::FakeServer vendor_;
};

TEST_F(UpdateCheckWindow, TheCheckAtStartOffersTheNewVersion) {
  // A busy machine may take long to start the program and the check.
  command("POST", "/timeouts", {{"script", 150000}});
  const nlohmann::json status = run_in_page(R"(
    const deadline = Date.now() + 140000;
    while (Date.now() < deadline) {
      const status = await window.__VANTORIUM__.invoke('update_status', {});
      if (status.state !== 'idle' && status.state !== 'checking') return status;
      await new Promise((wait) => setTimeout(wait, 200));
    }
    return null;)");
  ASSERT_TRUE(status.is_object()) << status;
  EXPECT_EQ(status["state"], "available") << status;
  EXPECT_EQ(status["current"], VANTORIUM_VERSION);
  EXPECT_EQ(status["latest"], "99.0.0");
  EXPECT_EQ(status["notes"], "Faster rank checks.");

  // One check, with the program's platform and version; nothing is
  // downloaded without the user.
  std::vector<std::string> paths;
  for (const fakes::Request& request : vendor_.requests()) paths.push_back(request.path);
  EXPECT_EQ(paths, std::vector<std::string>{check_path()});
}

}  // namespace
}  // namespace desktop_window
