#include "webview/single_instance.h"

#include <gtest/gtest.h>

#include <mutex>

#include "tests/fakes/temp_dir.h"

namespace webview {
namespace {

TEST(SingleInstance, ASecondLaunchHandsItsArgumentsToTheFirst) {
  fakes::TempDir dir;
  std::mutex mutex;
  std::vector<Launch> launches;
  auto first = SingleInstance::claim(dir.path(), "com.example.app", {.args = {}, .cwd = "/"},
                                     [&](Launch launch) {
                                       std::lock_guard lock(mutex);
                                       launches.push_back(std::move(launch));
                                     });
  ASSERT_TRUE(first);
  ASSERT_TRUE(std::holds_alternative<std::unique_ptr<SingleInstance>>(*first));

  auto second = SingleInstance::claim(dir.path(), "com.example.app",
                                      {.args = {"--open", "x y"}, .cwd = "/tmp"}, nullptr);
  ASSERT_TRUE(second);
  EXPECT_TRUE(std::holds_alternative<HandedOver>(*second));
  std::lock_guard lock(mutex);
  ASSERT_EQ(launches.size(), 1u);  // acknowledged only after the hand-over was taken
  EXPECT_EQ(launches[0].args, (std::vector<std::string>{"--open", "x y"}));
  EXPECT_EQ(launches[0].cwd, "/tmp");

  // Another identifier is another application.
  auto other = SingleInstance::claim(dir.path(), "com.example.other", {}, nullptr);
  ASSERT_TRUE(other);
  EXPECT_TRUE(std::holds_alternative<std::unique_ptr<SingleInstance>>(*other));
}

}  // namespace
}  // namespace webview
