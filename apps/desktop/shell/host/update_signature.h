#pragma once

// The signature of an update package, in minisign's format: the public key
// and the signature are base64 texts of two-line (key) and four-line
// (signature) files. Only pure Ed25519 signatures ("Ed") are taken; the
// key ids must match, and the trusted comment's global signature must hold
// too, so a package signed with any other key is refused. The trusted
// comment is signed with the package: it names the package's version
// ("version:0.2.0" among its fields), which the updater checks.
#include <expected>
#include <string>
#include <string_view>

namespace vantorium_desktop_lib {

// The verified trusted comment.
std::expected<std::string, std::string> verify_update_signature(std::string_view public_key_base64,
                                                                std::string_view signature_base64,
                                                                std::string_view package);

}  // namespace vantorium_desktop_lib
