// The feedback dialog in the real window: the capture answers that this
// build takes no picture of the window, a picture file is attached instead,
// and the message goes to the fake vendor service as one form.
#include <fstream>
#include <string>
#include <vector>

#include "tests/fakes/fake_server.h"
#include "tests/fakes/temp_dir.h"
#include "tests/window/window_fixture.h"

namespace desktop_window {
namespace {

using nlohmann::json;

// A 1x1 PNG.
constexpr unsigned char kPixel[] = {
    0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0x00, 0x00, 0x0d, 0x49, 0x48,
    0x44, 0x52, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0x08, 0x06, 0x00, 0x00,
    0x00, 0x1f, 0x15, 0xc4, 0x89, 0x00, 0x00, 0x00, 0x0d, 0x49, 0x44, 0x41, 0x54, 0x78,
    0x9c, 0x63, 0xf8, 0xcf, 0xc0, 0xf0, 0x1f, 0x00, 0x05, 0x00, 0x01, 0xff, 0x89, 0x99,
    0x3d, 0x1d, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4e, 0x44, 0xae, 0x42, 0x60, 0x82};

class FeedbackWindow : public DesktopWindow {
 protected:
  FeedbackWindow() {
    vendor_.on("POST", "/v1/feedback", {{204}});
    fakes::write_file(picture(), std::string(reinterpret_cast<const char*>(kPixel), sizeof kPixel));
  }
  // The vendor's service is the fake, in every build.
  std::vector<std::string> more_env() const override {
    return {"VANTORIUM_SERVER_URL=" + vendor_.base_url()};
  }
  std::filesystem::path picture() const { return files_.path() / "shot.png"; }

  fakes::FakeServer vendor_;
  fakes::TempDir files_;
};

TEST_F(FeedbackWindow, AMessageWithAPictureFileReachesTheVendorService) {
  ASSERT_TRUE(send_through_bridge("settings.save", {{"settings", {{"onboarded", true}}}})
                  .contains("result"));
  ASSERT_TRUE(click("//button[@aria-label='Send feedback']"));
  // The attach area asks for a file, with no macOS key hint.
  ASSERT_TRUE(wait_until(
      "document.querySelector('.feedbackDrop')?.innerText.includes('PNG or JPEG, up to 5 MB')"));
  ASSERT_TRUE(click("//button[normalize-space()='Capture window']"));
  ASSERT_TRUE(wait_until(
      "document.querySelector('.feedbackNote')?.innerText === 'Window capture is not available "
      "on this platform; attach a screenshot file instead.'"));
  ASSERT_TRUE(type_into("//input[@aria-label='Attach screenshot']", picture().string()));
  ASSERT_TRUE(wait_until("document.querySelector('img[alt=\"Attached screenshot\"]') !== null"));
  ASSERT_TRUE(type_into("//textarea", "The heatmap could show last week too."));
  screenshot("window-feedback-light-1360x860");
  ASSERT_TRUE(click("//*[@role='dialog']//button[normalize-space()='Send feedback']"));
  ASSERT_TRUE(wait_until("document.querySelector('[role=\"dialog\"]') === null"))
      << run_in_page("return document.querySelector('[role=\"dialog\"]')?.innerText ?? null;");

  // The service may also have been asked for updates meanwhile.
  std::vector<fakes::Request> posts;
  for (fakes::Request& request : vendor_.requests()) {
    if (request.path == "/v1/feedback") posts.push_back(std::move(request));
  }
  ASSERT_EQ(posts.size(), 1u);
  std::vector<std::string> names;
  for (const fakes::FormPart& part : posts[0].parts) names.push_back(part.name);
  EXPECT_EQ(names,
            (std::vector<std::string>{"kind", "message", "app_version", "platform", "screenshot"}));
  EXPECT_EQ(posts[0].parts[1].content, "The heatmap could show last week too.");
  EXPECT_EQ(posts[0].parts[4].content_type, "image/png");
  EXPECT_EQ(posts[0].parts[4].content,
            std::string(reinterpret_cast<const char*>(kPixel), sizeof kPixel));
}

}  // namespace
}  // namespace desktop_window
