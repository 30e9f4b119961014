/*
 * Builds the main window's spec from the manifest's constants, with the background colours of the
 * page's two themes.
 */
#include "shell/manifest.h"

#include <string>
#include <utility>

namespace vantorium_desktop_lib::manifest {

// Only the icon bytes come from the caller and are moved into the spec. Every other field is
// fixed.
webview::WindowSpec main_window(std::string icon) {
  return {.label = std::string(kMainWindow),
          .title = std::string(kProductName),
          .path = "/index.html",
          .width = 1360,
          .height = 860,
          .min_width = 1024,
          .min_height = 640,
          .center = true,
          // The page's --bg of each theme.
          .light_background = "#fcfcfc",
          .dark_background = "#202124",
          .icon = std::move(icon)};
}

}  // namespace vantorium_desktop_lib::manifest
