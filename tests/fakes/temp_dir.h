#pragma once

// A unique folder under the system's temporary folder, removed afterwards.
#include <filesystem>
#include <string>
#include <string_view>

namespace fakes {

class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// A file's bytes, or nothing when it cannot be read.
std::string read_file(const std::filesystem::path& path);

// Writes `bytes` as the whole file, making its folders first.
void write_file(const std::filesystem::path& path, std::string_view bytes);

}  // namespace fakes
