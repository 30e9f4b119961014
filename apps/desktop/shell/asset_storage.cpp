/*
 * Serves the packed, Brotli-compressed web files to the web view. A binary search finds an asset
 * by its exact path, and every request decompresses it again. serve walks a few fallback paths,
 * then answers with the body, the content type and, for HTML, the security policy header.
 */
#include "shell/asset_storage.h"

#include <brotli/decode.h>

#include <algorithm>
#include <array>
#include <utility>

#include "quor-core/log.h"
#include "shell/content_policy.h"

namespace vantorium_desktop_lib {
namespace {

constexpr std::string_view kAssetsLog = "vantorium_desktop_lib::assets";
constexpr std::string_view kPageShell = "/index.html";

constexpr std::array<std::pair<std::string_view, std::string_view>, 9> kContentTypes = {{
    {".html", "text/html"},
    {".js", "text/javascript"},
    {".css", "text/css"},
    {".svg", "image/svg+xml"},
    {".png", "image/png"},
    {".ico", "image/x-icon"},
    {".json", "application/json"},
    {".woff2", "font/woff2"},
    {".txt", "text/plain"},
}};

}  // namespace

std::string_view content_type(std::string_view path) {
  // Scans the table in order and returns the first extension that ends the path; "/a/app.json"
  // gets application/json because ".js" does not end it.
  for (const auto& [extension, type] : kContentTypes) {
    if (path.ends_with(extension)) return type;
  }
  return "application/octet-stream";
}

const PackedAsset* AssetStorage::find(std::string_view path) const {
  // The binary search needs assets_ sorted by path; lower_bound stops at the first path not below
  // the query, so the exact compare is still needed.
  const auto it = std::ranges::lower_bound(assets_, path, {}, &PackedAsset::path);
  return it != assets_.end() && it->path == path ? &*it : nullptr;
}

std::optional<std::string> AssetStorage::file(std::string_view path) const {
  const PackedAsset* asset = find(path);
  if (!asset) return std::nullopt;
  // Sized to the recorded uncompressed length; the decoder reads size as the room it has and
  // writes back how much it produced.
  std::string bytes(asset->size, '\0');
  std::size_t size = bytes.size();
  const auto result = BrotliDecoderDecompress(
      asset->compressed.size(), reinterpret_cast<const std::uint8_t*>(asset->compressed.data()),
      &size, reinterpret_cast<std::uint8_t*>(bytes.data()));
  // The build packed these bytes itself: anything but a clean decode is a
  // broken build.
  if (result != BROTLI_DECODER_RESULT_SUCCESS || size != asset->size) return std::nullopt;
  return bytes;
}

webview::Response AssetStorage::serve(std::string_view path) const {
  std::string served(path);
  // Both candidates are built from the request path, not from each other, so "/settings" tries
  // "/settings", "/settings.html" and "/settings/index.html", then falls back to "/index.html".
  for (const std::string& candidate : {served + ".html", served + "/index.html"}) {
    if (find(served)) break;
    quor_core::log::debug(kAssetsLog, "asset not found, trying the next path",
                          {{"path", served}, {"next", candidate}});
    served = candidate;
  }
  if (!find(served)) {
    quor_core::log::debug(kAssetsLog, "asset not found, serving the page shell",
                          {{"path", served}});
    served = kPageShell;
  }
  // A failed decode leaves an empty body but keeps the content type of the chosen path.
  webview::Response response{.body = file(served).value_or(""),
                             .content_type = std::string(content_type(served)),
                             .headers = {}};
  if (served.ends_with(".html")) {
    response.headers.emplace_back("Content-Security-Policy", content_policy());
  }
  return response;
}

}  // namespace vantorium_desktop_lib
