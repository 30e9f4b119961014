#include "libs/ai/tests/fake_agent.h"

#include <fstream>

namespace ai::testing {

std::filesystem::path write_fake_agent(const std::filesystem::path& path, std::string_view body) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream(path) << "#!/bin/sh\n" << body << "\n";
  std::filesystem::permissions(path, std::filesystem::perms::owner_all);
  return path;
}

}  // namespace ai::testing
