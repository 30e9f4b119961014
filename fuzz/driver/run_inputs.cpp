// Replays saved inputs through the fuzz targets without libFuzzer:
//   fuzz_replay <target> <file or folder>...
// gives every file named, and every file under every folder named, in name
// order, once to that target's LLVMFuzzerTestOneInput. The regular build
// compiles every target into this one program, so the test run replays the
// seed corpora and the saved findings under the sanitizers of that build.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "replay_entries.h"

namespace {

std::vector<std::filesystem::path> input_files(const std::filesystem::path& named) {
  std::vector<std::filesystem::path> files;
  std::error_code error;
  if (!std::filesystem::is_directory(named, error)) {
    files.push_back(named);
    return files;
  }
  for (const auto& entry : std::filesystem::recursive_directory_iterator(named)) {
    if (entry.is_regular_file()) files.push_back(entry.path());
  }
  std::sort(files.begin(), files.end());
  return files;
}

const FuzzEntry* find_entry(std::string_view name) {
  for (const FuzzEntry& entry : fuzz_entries()) {
    if (name == entry.name) return &entry;
  }
  return nullptr;
}

}  // namespace

int main(int argc, char** argv) {
  const FuzzEntry* target = argc > 1 ? find_entry(argv[1]) : nullptr;
  if (target == nullptr) {
    std::fprintf(stderr, "usage: %s <target> <file or folder>...; the targets:", argv[0]);
    for (const FuzzEntry& entry : fuzz_entries()) std::fprintf(stderr, " %s", entry.name);
    std::fprintf(stderr, "\n");
    return 2;
  }
  std::size_t fed = 0;
  for (int i = 2; i < argc; ++i) {
    for (const auto& file : input_files(argv[i])) {
      std::ifstream in(file, std::ios::binary);
      if (!in) {
        std::fprintf(stderr, "cannot read %s\n", file.c_str());
        return 1;
      }
      const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
      std::fprintf(stderr, "input %s (%zu bytes)\n", file.c_str(), bytes.size());
      // A copy of exactly the input's size, so that a read past its end is
      // an overflow the address sanitizer sees, as under libFuzzer.
      std::vector<std::uint8_t> data(bytes.begin(), bytes.end());
      target->run(data.empty() ? nullptr : data.data(), data.size());
      ++fed;
    }
  }
  std::fprintf(stderr, "%zu inputs of %s ran without a fault\n", fed, target->name);
  return 0;
}
