#pragma once

// A fresh private folder per test, removed afterwards.
#include <filesystem>

namespace platform::testing {

class TempFolder {
 public:
  TempFolder();
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// The permission bits of the entry at `path` (not following a link).
unsigned mode_of(const std::filesystem::path& path);

}  // namespace platform::testing
