#pragma once

// The application's manifest: its identity and its one window, fixed when
// the program is built and never changed.
#include <string_view>

#include "webview/app.h"

namespace vantorium_desktop_lib::manifest {

inline constexpr std::string_view kProductName = "Vantorium";
inline constexpr std::string_view kVersion = "0.1.2";
inline constexpr std::string_view kIdentifier = "com.vantorium.desktop";

// The scheme of the packaged page: pages load from vantorium://localhost/.
inline constexpr std::string_view kScheme = "vantorium";

inline constexpr std::string_view kMainWindow = "main";

// The self-updater: the update check below the vendor's service URL, with
// the platform, processor and running version filled in, and the public
// half of the key that signs update packages (minisign's format, base64).
// The private half is the vendor's and is kept out of this repository.
inline constexpr std::string_view kUpdaterEndpoint =
    "v1/updates/{{target}}/{{arch}}/{{current_version}}";
inline constexpr std::string_view kUpdaterPublicKey =
    "dW50cnVzdGVkIGNvbW1lbnQ6IG1pbmlzaWduIHB1YmxpYyBrZXk6IENFMTc0RDNFRDgxREVENjUKUldSbDdSM1lQazBY"
    "enVSWUtwbERJcS84OGJ4VEwvd2l4dS9nWnEvWWRGZjZ1QW9EL29iZmJKNlcK";

// The window's icon, packed with the page: the page's own SVG drawn at
// 128 pixels. GdkPixbuf reads a PNG itself; an SVG would load librsvg into
// the program (about 6 MB resident) for this one picture.
inline constexpr std::string_view kIconPath = "/icon.png";

// The window "main": 1360 x 860, at least 1024 x 640, centred, on
// index.html, with `icon` (image bytes) as its icon.
webview::WindowSpec main_window(std::string icon);

}  // namespace vantorium_desktop_lib::manifest
