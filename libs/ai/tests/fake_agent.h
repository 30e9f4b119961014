#pragma once

// Fake agent programs: shell scripts with an absolute "#!/bin/sh" line, so
// they run under any PATH, even an empty one.
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "ai/provider_id.h"

namespace ai::testing {

// Writes `body` after the "#!/bin/sh" line to `path` (making its folders)
// and makes it executable. Returns `path`.
std::filesystem::path write_fake_agent(const std::filesystem::path& path, std::string_view body);

// The behaviour of a fake "claude", "codex" or "opencode": shell snippets
// for the provider's sign-in status command, its help probe and every
// other call (the agent run itself, "--version", model lists). The snippets
// see the call's arguments as "$@" and may read standard input.
struct FakeCli {
  std::string status = "exit 0";
  std::string help = "exit 0";
  std::string run = "exit 0";
};

// The script body of a fake program for `provider`. Each call appends its
// arguments, joined by blanks, as one line to "{script}.calls".
std::string fake_cli_body(AiProviderId provider, const FakeCli& fake);

// The lines of "{script}.calls": one per call of the fake, in order.
std::vector<std::string> fake_cli_calls(const std::filesystem::path& script);

}  // namespace ai::testing
