#include "tests/fakes/temp_dir.h"

#include <stdlib.h>

#include <string>
#include <system_error>

namespace fakes {

TempDir::TempDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "vantorium-test-XXXXXX").string();
  path_ = mkdtemp(pattern.data());
}

TempDir::~TempDir() {
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

}  // namespace fakes
