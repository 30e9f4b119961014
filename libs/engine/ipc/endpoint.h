#pragma once

// Where a bridge client finds the engine of a data folder: the socket named
// after the folder, and the token file inside it. The bridge executable
// derives both the same way from the data folder it is given.
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace engine::ipc {

inline constexpr std::string_view kTokenFileName = "mcp.token";

// 64-bit FNV-1a.
std::uint64_t fnv1a_64(std::string_view bytes);

// "vantorium-mcp-" and the 16 lower-case hex digits (zero-padded) of the
// FNV-1a hash of the data folder's path text, hashed exactly as given: no
// normalisation, so "/data" and "/data/" name two endpoints.
std::string endpoint_name(const std::filesystem::path& data_dir);

}  // namespace engine::ipc
