/*
 * Derives a data folder's socket name from an FNV-1a hash of the folder's native path bytes.
 */
#include "engine/ipc/endpoint.h"

#include <fmt/format.h>

namespace engine::ipc {

std::uint64_t fnv1a_64(std::string_view bytes) {
  std::uint64_t hash = 0xcbf29ce484222325;
  for (unsigned char byte : bytes) {
    hash ^= byte;
    hash *= 0x100000001b3;
  }
  return hash;
}

std::string endpoint_name(const std::filesystem::path& data_dir) {
  return fmt::format("vantorium-mcp-{:016x}", fnv1a_64(data_dir.native()));
}

}  // namespace engine::ipc
