#pragma once

// The one URL reader of the network kit, over libcurl's URL parser: absolute
// URLs with a host only, which is every form the system sends to or reads.
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace netkit {

struct Url {
  std::string scheme;  // lower case
  std::string host;    // IPv6 hosts keep their brackets
  std::optional<std::uint16_t> port;
  bool userinfo = false;  // a user name or password was given
  std::string path;       // "/" at least
  std::string query;      // without "?"; empty when absent
  std::string text;       // the whole URL as the parser writes it back
};

// Reads an absolute URL with a host. The error is the parser's message.
std::expected<Url, std::string> parse_url(std::string_view text);

// `reference` resolved against the absolute URL `base` (RFC 3986): a
// relative path lands below the base's folder, an absolute URL stays as it
// is. The error is the parser's message.
std::expected<std::string, std::string> resolve_url(std::string_view base,
                                                    std::string_view reference);

// Whether two URLs share scheme, host (any letter case) and port, a port
// left out counting as its scheme's default (80 for http, 443 for https).
bool same_origin(const Url& a, const Url& b);

// "localhost" (any letter case), an IPv4 address in 127.0.0.0/8, or ::1
// with or without its brackets. Hosts as parse_url gives them, which writes
// every IPv4 form ("127.1", "0x7f.0.0.1") as four decimal numbers.
bool is_loopback_host(std::string_view host);

// `url` with `pairs` appended to its query, each name and value encoded by
// form_urlencode and joined by "&" after any query already present. The
// error is the parser's message for a `url` that is not absolute.
std::expected<std::string, std::string> append_query(
    std::string_view url, const std::vector<std::pair<std::string, std::string>>& pairs);

// The application/x-www-form-urlencoded form of `text`: space becomes "+",
// bytes other than ASCII letters, digits and "*-._" become %XX.
std::string form_urlencode(std::string_view text);

// One name or value of an application/x-www-form-urlencoded text decoded:
// "+" becomes a space, "%XX" the byte XX (a "%" without two hex digits stays
// as it is), and the bytes are read as UTF-8, U+FFFD standing for each
// ill-formed sequence.
std::string form_urldecode(std::string_view text);

// `text` with any "user:password@" of its authority removed, for texts that
// go into errors and logs. Works on texts that do not parse as URLs.
std::string strip_userinfo(std::string_view text);

}  // namespace netkit
