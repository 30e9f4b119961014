// Astro's database on any file: the bytes are the database file, read as
// the import reads it, through a private copy in a temporary folder.
#include <stdlib.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

#include "engine/workflows/astro_import.h"

namespace {

namespace fs = std::filesystem;

// A folder of the process's own, removed at exit: the file written for
// each input and the root the private copies are made under.
class FuzzFolder {
 public:
  FuzzFolder() {
    std::string pattern = (fs::temp_directory_path() / "vantorium-fuzz-astro-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) std::abort();
    path_ = pattern;
  }
  FuzzFolder(const FuzzFolder&) = delete;
  FuzzFolder& operator=(const FuzzFolder&) = delete;
  ~FuzzFolder() {
    std::error_code ignored;
    fs::remove_all(path_, ignored);
  }
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const FuzzFolder folder;
  const fs::path database = folder.path() / "Model.sqlite";
  {
    std::ofstream out(database, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    if (!out) std::abort();
  }
  (void)engine::workflows::read_astro_database(database, folder.path() / "tmp");
  return 0;
}
