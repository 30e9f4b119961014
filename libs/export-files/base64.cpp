#include "export-files/base64.h"

#include <openssl/evp.h>

#include <algorithm>

namespace export_files {
namespace {

// EVP_EncodeBlock takes an int count; pieces stay well below it.
constexpr std::size_t kPieceBytes = 3 << 20;

}  // namespace

void append_base64(std::string& out, std::span<const unsigned char> bytes) {
  while (!bytes.empty()) {
    const std::size_t take = std::min(bytes.size(), kPieceBytes);
    const std::size_t start = out.size();
    // Four characters for every three bytes begun, and the terminating NUL
    // EVP_EncodeBlock writes.
    out.resize(start + (take + 2) / 3 * 4 + 1);
    const int wrote = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data() + start),
                                      bytes.data(), static_cast<int>(take));
    out.resize(start + static_cast<std::size_t>(wrote));
    bytes = bytes.subspan(take);
  }
}

}  // namespace export_files
