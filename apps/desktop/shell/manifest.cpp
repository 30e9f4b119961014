#include "shell/manifest.h"

#include <string>
#include <utility>

namespace vantorium_desktop_lib::manifest {

webview::WindowSpec main_window(std::string icon) {
  return {.label = std::string(kMainWindow),
          .title = std::string(kProductName),
          .path = "/index.html",
          .width = 1360,
          .height = 860,
          .min_width = 1024,
          .min_height = 640,
          .center = true,
          .icon = std::move(icon)};
}

}  // namespace vantorium_desktop_lib::manifest
