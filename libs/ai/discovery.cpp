/*
 * Finds the program by turning the PATH and the fixed installer folders into folder patterns,
 * expanding each "*" into the entries of its folder, and checking for the program file in every
 * resulting folder. Candidates are compared by their canonical path, so links and repeated folders
 * count once, while the path reported is the first one met. Nothing is run, and a filesystem error
 * only drops the entries it affects.
 */
#include "ai/discovery.h"

#include <algorithm>
#include <optional>
#include <ranges>
#include <string_view>
#include <system_error>

namespace ai {
namespace {

namespace fs = std::filesystem;

// Home patterns are joined to env.home and are skipped when it is absent. Root patterns are joined
// to env.root.
enum class FolderBase { Home, Root };

struct InstallFolder {
  std::optional<AiProviderId> provider;  // absent: every provider
  FolderBase base;
  std::string_view pattern;
  AiInstallSource source;
};

// The installer folders of Linux, searched after the PATH, in this order.
constexpr InstallFolder kInstallFolders[] = {
    {std::nullopt, FolderBase::Home, ".local/bin", AiInstallSource::CommonDir},
    {std::nullopt, FolderBase::Home, ".npm-global/bin", AiInstallSource::CommonDir},
    {std::nullopt, FolderBase::Home, ".bun/bin", AiInstallSource::CommonDir},
    {std::nullopt, FolderBase::Home, ".volta/bin", AiInstallSource::CommonDir},
    {std::nullopt, FolderBase::Home, "bin", AiInstallSource::CommonDir},
    {std::nullopt, FolderBase::Home, ".nvm/versions/node/*/bin", AiInstallSource::CommonDir},
    {std::nullopt, FolderBase::Root, "opt/homebrew/bin", AiInstallSource::CommonDir},
    {std::nullopt, FolderBase::Root, "usr/local/bin", AiInstallSource::CommonDir},
    {std::nullopt, FolderBase::Root, "usr/bin", AiInstallSource::CommonDir},
    {AiProviderId::ClaudeCode, FolderBase::Home, ".claude/local", AiInstallSource::CommonDir},
    {AiProviderId::ClaudeCode, FolderBase::Home, ".local/share/claude/versions/*",
     AiInstallSource::CommonDir},
    {AiProviderId::OpenCode, FolderBase::Home, ".opencode/bin", AiInstallSource::CommonDir},
};

// Ollama falls out of the switch to the final return, which also covers any value outside the
// enum.
std::string_view program_name(AiProviderId provider) {
  switch (provider) {
    case AiProviderId::ClaudeCode:
      return "claude";
    case AiProviderId::Codex:
      return "codex";
    case AiProviderId::OpenCode:
      return "opencode";
    case AiProviderId::Ollama:
      break;
  }
  return "ollama";
}

struct FolderPattern {
  fs::path pattern;
  AiInstallSource source;
};

std::vector<FolderPattern> folder_patterns(const AgentEnv& env, AiProviderId provider) {
  std::vector<FolderPattern> patterns;
  // PATH is split on ':'. Empty pieces, as in "a::b" or after a trailing colon, are skipped
  // instead of being read as the current folder.
  for (auto part : std::views::split(std::string_view(env.path), ':')) {
    if (!part.empty())
      patterns.push_back({fs::path(std::string_view(part)), AiInstallSource::Path});
  }
  for (const auto& folder : kInstallFolders) {
    if (folder.provider && folder.provider != provider) continue;
    const auto& base = folder.base == FolderBase::Home ? env.home : std::optional(env.root);
    if (base) patterns.push_back({*base / folder.pattern, folder.source});
  }
  return patterns;
}

// Every entry of `folder` but "." and "..", in descending order; what
// cannot be listed gives nothing, and a read error ends the list.
std::vector<fs::path> folder_entries_descending(const fs::path& folder) {
  std::vector<fs::path> entries;
  std::error_code error;
  // The error_code overloads report failures instead of throwing. A folder that cannot be opened
  // ends the loop before its first entry, so it contributes nothing.
  for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    entries.push_back(it->path());
  }
  // The order is lexical per path, so versions/9.0 comes before versions/10.0 because "9" sorts
  // above "1" as text.
  std::ranges::sort(entries, std::greater<>());
  return entries;
}

// The concrete paths of a pattern, built component by component.
std::vector<fs::path> expand_pattern(const fs::path& pattern) {
  // The expansion starts from one empty path, so an absolute pattern's "/" becomes its first
  // component. A "*" fans out into every entry of its folder, and a "*" under a missing folder
  // yields nothing, which drops that branch.
  std::vector<fs::path> partial{fs::path()};
  for (const auto& component : pattern) {
    std::vector<fs::path> next;
    for (const auto& path : partial) {
      if (component == "*") {
        std::ranges::move(folder_entries_descending(path), std::back_inserter(next));
      } else {
        next.push_back(path / component);
      }
    }
    partial = std::move(next);
  }
  return partial;
}

bool is_existing_file(const fs::path& path) {
  std::error_code error;
  return fs::is_regular_file(path, error);
}

std::vector<fs::path> candidates_in(const fs::path& expanded, const fs::path& pattern,
                                    std::string_view program) {
  // A version-named executable, as under .local/share/claude/versions.
  if (pattern.filename() == "*" && is_existing_file(expanded)) return {expanded};
  return {expanded / program};
}

fs::path canonical_or_same(const fs::path& path) {
  std::error_code error;
  auto canonical = fs::canonical(path, error);
  // A path that cannot be resolved is compared as written.
  return error ? path : canonical;
}

}  // namespace

std::vector<FoundInstallation> discover_installations(const AgentEnv& env, AiProviderId provider) {
  std::vector<FoundInstallation> found;
  std::vector<fs::path> seen;
  for (const auto& folder : folder_patterns(env, provider)) {
    for (const auto& expanded : expand_pattern(folder.pattern)) {
      for (auto& candidate : candidates_in(expanded, folder.pattern, program_name(provider))) {
        if (!is_existing_file(candidate)) continue;
        auto canonical = canonical_or_same(candidate);
        // Duplicates are found by canonical target, but the path kept is the first one found, so a
        // PATH link wins over the same file reached later under usr/bin.
        if (std::ranges::find(seen, canonical) != seen.end()) continue;
        seen.push_back(std::move(canonical));
        found.push_back({.path = std::move(candidate), .version = {}, .source = folder.source});
      }
    }
  }
  return found;
}

std::vector<fs::path> find_installation_paths(AiProviderId provider) {
  std::vector<fs::path> paths;
  // Only the paths are kept. The source and the empty version are dropped.
  for (auto& found : discover_installations(AgentEnv::capture(false), provider)) {
    paths.push_back(std::move(found.path));
  }
  return paths;
}

}  // namespace ai
