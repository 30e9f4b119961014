/*
 * Writes fake agent programs as shell scripts and reads back the calls they logged.
 * `fake_cli_body` builds a script that first appends the call's arguments to a log beside itself.
 * It then picks one of three snippets: the status snippet or the help snippet when the joined
 * arguments equal the provider's exact command, otherwise the run snippet.
 */
#include "libs/ai/tests/fake_agent.h"

#include <fmt/format.h>

#include <fstream>

namespace ai::testing {
namespace {

// Exact argument text the script compares against to pick the status or help snippet.
struct FakeCommands {
  std::string_view status;
  std::string_view help;
};

// Claude Code and Ollama share the fallback commands.
FakeCommands fake_commands(AiProviderId provider) {
  switch (provider) {
    case AiProviderId::Codex:
      return {"login status", "exec --help"};
    case AiProviderId::OpenCode:
      return {"auth list", "run --help"};
    case AiProviderId::ClaudeCode:
    case AiProviderId::Ollama:
      break;
  }
  return {"auth status --json", "--help"};
}

}  // namespace

std::filesystem::path write_fake_agent(const std::filesystem::path& path, std::string_view body) {
  std::filesystem::create_directories(path.parent_path());
  // The stream is a temporary, so the file is closed before its permissions change.
  std::ofstream(path) << "#!/bin/sh\n" << body << "\n";
  // Owner read, write and execute only; this replaces the file's other permission bits.
  std::filesystem::permissions(path, std::filesystem::perms::owner_all);
  return path;
}

std::string fake_cli_body(AiProviderId provider, const FakeCli& fake) {
  const auto commands = fake_commands(provider);
  // Doubled braces are fmt escapes, so the script gets "${call%%<newline>*}", which keeps the
  // arguments up to the first newline. That keeps one log line per call even when an argument
  // spans lines.
  return fmt::format(
      "call=\"$*\"\nprintf '%s\\n' \"${{call%%\n*}}\" >> \"$0.calls\"\n"
      "case \"$*\" in\n"
      "  '{}') {}\n  ;;\n"
      "  '{}') {}\n  ;;\n"
      "  *) {}\n  ;;\n"
      "esac\n",
      commands.status, fake.status, commands.help, fake.help, fake.run);
}

// A fake that was never called has no log file, so the stream fails and the list is empty.
std::vector<std::string> fake_cli_calls(const std::filesystem::path& script) {
  std::vector<std::string> calls;
  std::ifstream in(script.string() + ".calls");
  for (std::string line; std::getline(in, line);) calls.push_back(line);
  return calls;
}

}  // namespace ai::testing
