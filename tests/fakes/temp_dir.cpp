/*
 * Creates a uniquely named folder with mkdtemp, which fills in the XXXXXX, and removes it
 * recursively on destruction; it also provides whole-file read and write helpers.
 */
#include "tests/fakes/temp_dir.h"

#include <stdlib.h>

#include <fstream>
#include <iterator>
#include <string>
#include <system_error>

namespace fakes {

TempDir::TempDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "vantorium-test-XXXXXX").string();
  path_ = mkdtemp(pattern.data());
}

TempDir::~TempDir() {
  std::error_code ignored;
  // The error_code overload keeps remove_all from throwing inside a destructor.
  std::filesystem::remove_all(path_, ignored);
}

std::string read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void write_file(const std::filesystem::path& path, std::string_view bytes) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << bytes;
}

}  // namespace fakes
