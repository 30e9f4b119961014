// A link the page opens in a window of its own (target "_blank") leaves
// for the desktop's browser only when the program's list of sites allows
// it, as its command for links does. The browser is a fake that the
// test's own desktop settings name; it writes down every address it gets.
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/fakes/temp_dir.h"
#include "tests/window/window_fixture.h"

namespace desktop_window {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr char kHomePageUrl[] = "vantorium://localhost/index.html";

class OutsideLinkWindow : public DesktopWindow {
 protected:
  OutsideLinkWindow() {
    const fs::path applications = desktop_.path() / "data" / "applications";
    fs::create_directories(applications);
    fs::create_directories(desktop_.path() / "config");
    const fs::path browser = desktop_.path() / "browser.sh";
    std::ofstream(browser) << "#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" << opened_file().string()
                           << "'\n";
    fs::permissions(browser, fs::perms::owner_all);
    std::ofstream(applications / "fake-browser.desktop")
        << "[Desktop Entry]\nType=Application\nName=Fake browser\nExec=" << browser.string()
        << " %u\nMimeType=x-scheme-handler/http;x-scheme-handler/https;\n";
    std::ofstream(desktop_.path() / "config" / "mimeapps.list")
        << "[Default Applications]\nx-scheme-handler/https=fake-browser.desktop\n"
           "x-scheme-handler/http=fake-browser.desktop\n";
  }

  // The desktop settings replace the fixture's empty ones.
  std::vector<std::string> more_env() const override {
    return {"XDG_DATA_HOME=" + (desktop_.path() / "data").string(),
            "XDG_CONFIG_HOME=" + (desktop_.path() / "config").string()};
  }

  fs::path opened_file() const { return desktop_.path() / "opened.txt"; }

  // What the browser was handed, once it holds `count` addresses (or a
  // minute has passed).
  std::vector<std::string> opened(std::size_t count) const {
    std::vector<std::string> lines;
    const auto deadline = std::chrono::steady_clock::now() + 60s;
    do {
      lines.clear();
      std::ifstream in(opened_file());
      for (std::string line; std::getline(in, line);) lines.push_back(line);
      if (lines.size() >= count) break;
      std::this_thread::sleep_for(100ms);
    } while (std::chrono::steady_clock::now() < deadline);
    return lines;
  }

  // A link of `id` to `href` that opens in a window of its own, on top of
  // the page where a click reaches it.
  void add_link(const std::string& id, const std::string& href, int top) {
    run_in_page("const a = document.createElement('a'); a.id = '" + id + "'; a.href = '" + href +
                "'; a.target = '_blank'; a.textContent = '" + id +
                "'; Object.assign(a.style, {position: 'fixed', left: '20px', top: '" +
                std::to_string(top) +
                "px', zIndex: '100000', padding: '8px', background: 'white'});"
                "document.body.append(a); return null;");
  }

  fakes::TempDir desktop_;
};

TEST_F(OutsideLinkWindow, OnlyAllowedSitesReachTheBrowser) {
  ASSERT_TRUE(wait_until("document.querySelector('nav') !== null"));
  add_link("allowed", "https://docs.github.com/en", 20);
  add_link("outside", "https://evil.example/steal?x=1", 80);
  add_link("plain", "http://github.com/", 140);
  add_link("local", "http://127.0.0.1:9/", 200);
  add_link("again", "https://apps.apple.com/us/app/id1", 260);

  ASSERT_TRUE(click("//a[@id='allowed']"));
  EXPECT_EQ(opened(1), (std::vector<std::string>{"https://docs.github.com/en"}));
  for (const char* refused : {"outside", "plain", "local"}) {
    EXPECT_TRUE(click("//a[@id='" + std::string(refused) + "']")) << refused;
  }
  // The refused clicks came first: when the last allowed address arrives,
  // any of theirs would be there too.
  ASSERT_TRUE(click("//a[@id='again']"));
  EXPECT_EQ(opened(2), (std::vector<std::string>{"https://docs.github.com/en",
                                                 "https://apps.apple.com/us/app/id1"}));
  EXPECT_EQ(command("GET", "/url"), kHomePageUrl) << "the page stays where it is";
}

}  // namespace
}  // namespace desktop_window
