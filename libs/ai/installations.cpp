/*
 * Discovers the copies, asks each for its version, orders them newest first and then moves the
 * pinned copy to the front. The newest copy is recorded before that move, so a pinned older copy
 * does not become the default.
 */
#include "ai/installations.h"

#include <algorithm>
#include <chrono>
#include <stop_token>

#include "ai/discovery.h"
#include "ai/versions.h"

namespace ai {
namespace {

std::optional<std::string> probe_version(const ProcessRunner& runner, const EnvPairs& env,
                                         const std::filesystem::path& program) {
  // A token of its own that nothing stops: the 20 seconds bound the probe.
  auto output = runner.run({.program = program,
                            .args = {"--version"},
                            .env = env,
                            .cwd = std::nullopt,
                            .stdin = std::nullopt,
                            .timeout = std::chrono::seconds(20)},
                           std::stop_token());
  if (!output) return std::nullopt;
  // Both streams are searched, joined by a line feed so their texts do not run together. A failed
  // run gives no version.
  return find_version(output->stdout + "\n" + output->stderr);
}

}  // namespace

ProbedInstallations probe_installations(const ProcessRunner& runner, const AgentEnv& env,
                                        AiProviderId provider,
                                        const std::optional<std::filesystem::path>& pinned) {
  const EnvPairs probe_env = child_env(env, std::nullopt, {});
  ProbedInstallations result{.installations = discover_installations(env, provider)};
  auto& copies = result.installations;
  for (auto& copy : copies) copy.version = probe_version(runner, probe_env, copy.path);
  // The sort is stable, so copies that compare equal keep their discovery order.
  std::ranges::stable_sort(copies, [](const auto& a, const auto& b) {
    return compare_versions(a.version, b.version) < 0;
  });
  if (!copies.empty()) result.newest = copies.front().path;

  // The rotation moves the pinned copy to the front and shifts the copies before it back by one,
  // so A B P C becomes P A B C. A pinned path that is not among the copies changes nothing.
  if (pinned && copies.size() > 1) {
    auto found = std::ranges::find(copies, *pinned, &FoundInstallation::path);
    if (found != copies.end()) std::rotate(copies.begin(), found, std::next(found));
  }
  return result;
}

}  // namespace ai
