#pragma once

// The packaged page as the web view sees it: the file of a path,
// decompressed afresh on every request, with its content type, and the
// content security policy on HTML pages. A path that names no file falls
// back to path + ".html", path + "/index.html" and finally "/index.html",
// so client-side routes get the page shell and never a missing file.
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "shell/packed_asset.h"
#include "webview/app.h"

namespace vantorium_desktop_lib {

class AssetStorage {
 public:
  // `assets` sorted by path, as the build packs them.
  explicit AssetStorage(std::span<const PackedAsset> assets) : assets_(assets) {}

  // The decompressed bytes of the file at exactly `path`, or nothing.
  std::optional<std::string> file(std::string_view path) const;

  // The answer to a request for `path` (see the top of this file).
  webview::Response serve(std::string_view path) const;

 private:
  const PackedAsset* find(std::string_view path) const;

  std::span<const PackedAsset> assets_;
};

// "text/html" for ".html" and so on; "application/octet-stream" when the
// extension is not known.
std::string_view content_type(std::string_view path);

}  // namespace vantorium_desktop_lib
