#pragma once

// The page's content security policy: its own packaged files, images from
// the two stores' image hosts, no frames, objects, media or form submits,
// and no network access of its own (commands go through the application's
// message handler, which the policy does not govern).
#include <string>

namespace vantorium_desktop_lib {

// The policy text sent with every HTML page. The application's own page
// script is placed as a user script, which the policy does not govern, so
// "script-src" needs no hash of it.
std::string content_policy();

}  // namespace vantorium_desktop_lib
