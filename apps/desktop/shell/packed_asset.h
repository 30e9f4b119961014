#pragma once

// The page's files as the build packs them into the program (see
// tools/pack_assets.cpp): each file's bytes compressed with Brotli, keyed
// by its path ("/index.html"), the table sorted by key.
#include <cstddef>
#include <span>
#include <string_view>

namespace vantorium_desktop_lib {

struct PackedAsset {
  std::string_view path;
  std::string_view compressed;
  std::size_t size = 0;  // of the file itself
};

extern const std::span<const PackedAsset> kPackedAssets;

}  // namespace vantorium_desktop_lib
