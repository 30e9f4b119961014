#pragma once

// A private folder of fake agent programs and the host that finds only
// them: the PATH is one folder of the fakes, and home and file-system root
// are empty folders, so the machine's real agents are never run.
#include <filesystem>
#include <string_view>

#include "ai/cli/cli_provider.h"
#include "ai/completion.h"
#include "libs/ai/tests/fake_agent.h"
#include "tests/fakes/temp_dir.h"

namespace ai::testing {

// A structured request the fakes answer: system "Reply with JSON.", prompt
// "What is 2 + 3?", an object schema with the string member "answer", 10
// seconds.
CompletionRequest answer_request();

class FakeCliHost {
 public:
  // Writes the fake program of `provider` into `folder` (relative to the
  // private folder; "bin" is the one on the PATH). Returns its path.
  std::filesystem::path install(AiProviderId provider, const FakeCli& fake,
                                std::string_view folder = "bin") const;
  cli::CliHost host() const;
  const std::filesystem::path& dir() const { return temp_.path(); }

 private:
  fakes::TempDir temp_;
};

}  // namespace ai::testing
