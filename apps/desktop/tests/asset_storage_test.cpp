/*
 * Checks the packed page assets as the web view's handler serves them. Known paths answer with
 * their own bytes and type, and any other path answers with the index page. Content types follow
 * the extension. The content security policy comes with HTML answers only and holds each expected
 * directive.
 */
#include "shell/asset_storage.h"
#include "shell/content_policy.h"
#include "shell/manifest.h"

#include <gtest/gtest.h>

#include <optional>

namespace vantorium_desktop_lib {
namespace {

struct Case {
  std::string_view path;
  std::string_view served;  // the file whose bytes answer
  std::string_view content_type;
};

// Returns the first header whose name matches `name` exactly, case included, or nullopt when there
// is none.
std::optional<std::string_view> header(const webview::Response& response, std::string_view name) {
  for (const auto& [key, value] : response.headers) {
    if (key == name) return value;
  }
  return std::nullopt;
}

TEST(AssetStorage, ServesFilesWithTheirTypeAndFallsBackToThePageShell) {
  const AssetStorage store(kPackedAssets);
  const Case cases[] = {
      {"/index.html", "/index.html", "text/html"},
      {"/icon.svg", "/icon.svg", "image/svg+xml"},
      {"/", "/index.html", "text/html"},
      {"/projects/12/board", "/index.html", "text/html"},  // a client-side route
      {"/assets/missing.js", "/index.html", "text/html"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    const webview::Response response = store.serve(c.path);
    // The expected bytes come from store.file itself, so the check holds for any packed build;
    // .value() throws when `served` is not packed, which fails the case.
    EXPECT_EQ(response.body, store.file(c.served).value());
    EXPECT_EQ(response.content_type, c.content_type);
    const auto policy = header(response, "Content-Security-Policy");
    // The policy header must be present exactly when the answering file is HTML, fallback answers
    // included.
    EXPECT_EQ(policy.has_value(), c.served.ends_with(".html"));
  }
  EXPECT_NE(store.file("/index.html")->find("<title>Vantorium</title>"), std::string::npos);
  EXPECT_FALSE(store.file("/nothing").has_value());
  // The window's icon is packed, and a PNG, which needs no image library of its own.
  EXPECT_TRUE(store.file(manifest::kIconPath).value_or("").starts_with("\x89PNG"));
}

TEST(AssetStorage, ContentTypesFollowTheExtension) {
  EXPECT_EQ(content_type("/assets/index.js"), "text/javascript");
  EXPECT_EQ(content_type("/assets/index.css"), "text/css");
  EXPECT_EQ(content_type("/assets/font.bin"), "application/octet-stream");
}

TEST(AssetStorage, ThePolicyKeepsThePageToItsOwnFilesAndTheStoresImages) {
  const std::string policy = content_policy();
  for (std::string_view directive :
       {"default-src 'self'", "script-src 'self';", "style-src 'self' 'unsafe-inline'",
        "connect-src 'self';", "frame-src 'none'", "frame-ancestors 'none'", "object-src 'none'",
        "media-src 'none'", "form-action 'none'", "base-uri 'self'", "font-src 'self' data:",
        "img-src 'self' data: blob: https://*.mzstatic.com https://*.googleusercontent.com "
        "https://*.ggpht.com"}) {
    // Each directive is matched as a substring, so their order in the policy does not matter. The
    // trailing ';' on some entries keeps a longer source list from also matching.
    EXPECT_NE(policy.find(directive), std::string::npos) << directive;
  }
}

}  // namespace
}  // namespace vantorium_desktop_lib
