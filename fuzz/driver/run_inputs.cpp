// Replays saved inputs through a fuzz target without libFuzzer: every file
// named, and every file under every folder named, in name order, each given
// once to LLVMFuzzerTestOneInput. The regular build links this in place of
// libFuzzer's own main, so the test run replays the seed corpus and the
// saved findings under the sanitizers of that build.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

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

}  // namespace

int main(int argc, char** argv) {
  std::size_t fed = 0;
  for (int i = 1; i < argc; ++i) {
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
      LLVMFuzzerTestOneInput(data.empty() ? nullptr : data.data(), data.size());
      ++fed;
    }
  }
  std::fprintf(stderr, "%zu inputs ran without a fault\n", fed);
  return 0;
}
