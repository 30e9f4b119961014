/*
 * Parses, resolves and extends absolute URLs through libcurl's URL API, and encodes, decodes and
 * strips URL text by hand. parse_handle is the common entry: it owns a CURLU handle and refuses
 * URLs without a host, and part copies each component out of it. append_query uses the parser only
 * to check the URL, then edits the text itself; form_urldecode and strip_userinfo never touch the
 * parser.
 */
#include "netkit/url.h"

#include <arpa/inet.h>
#include <curl/curl.h>

#include <algorithm>
#include <charconv>
#include <memory>
#include <optional>

#include "quor-core/text/ascii.h"
#include "quor-core/text/utf8.h"

namespace netkit {
namespace {

struct UrlHandleFree {
  void operator()(CURLU* h) const { curl_url_cleanup(h); }
};
using UrlHandle = std::unique_ptr<CURLU, UrlHandleFree>;

// Reads one part; absent parts come back empty.
std::string part(CURLU* handle, CURLUPart which) {
  char* value = nullptr;
  if (curl_url_get(handle, which, &value, 0) != CURLUE_OK || value == nullptr) return {};
  std::string out(value);
  // The buffer belongs to libcurl, so it is copied before curl_free releases it.
  curl_free(value);
  return out;
}

std::expected<UrlHandle, std::string> parse_handle(std::string_view text) {
  UrlHandle handle(curl_url());
  if (!handle) return std::unexpected("out of memory");
  // Any scheme is read; callers decide which ones they accept.
  const CURLUcode rc = curl_url_set(handle.get(), CURLUPART_URL, std::string(text).c_str(),
                                    CURLU_NON_SUPPORT_SCHEME);
  if (rc != CURLUE_OK) return std::unexpected(curl_url_strerror(rc));
  // A text libcurl accepts but that yields no host is refused with libcurl's own no-host message.
  if (part(handle.get(), CURLUPART_HOST).empty()) {
    return std::unexpected(curl_url_strerror(CURLUE_NO_HOST));
  }
  return handle;
}

}  // namespace

std::expected<Url, std::string> parse_url(std::string_view text) {
  auto handle = parse_handle(text);
  if (!handle) return std::unexpected(std::move(handle).error());
  CURLU* h = handle->get();
  // userinfo records only that a user or password was present; neither value is kept.
  Url url{.scheme = part(h, CURLUPART_SCHEME),
          .host = part(h, CURLUPART_HOST),
          .port = std::nullopt,
          .userinfo = !part(h, CURLUPART_USER).empty() || !part(h, CURLUPART_PASSWORD).empty(),
          .path = part(h, CURLUPART_PATH),
          .query = part(h, CURLUPART_QUERY),
          .text = part(h, CURLUPART_URL)};
  const std::string port = part(h, CURLUPART_PORT);
  // The parser has already refused ports outside 0..65535.
  if (!port.empty()) url.port = static_cast<std::uint16_t>(std::stoul(port));
  return url;
}

std::expected<std::string, std::string> resolve_url(std::string_view base,
                                                    std::string_view reference) {
  auto handle = parse_handle(base);
  if (!handle) return std::unexpected(std::move(handle).error());
  const CURLUcode rc = curl_url_set(handle->get(), CURLUPART_URL, std::string(reference).c_str(),
                                    CURLU_NON_SUPPORT_SCHEME);
  if (rc != CURLUE_OK) return std::unexpected(curl_url_strerror(rc));
  return part(handle->get(), CURLUPART_URL);
}

namespace {

// An explicit port wins; only http and https have defaults, so two port-less URLs of another
// scheme match on port (both empty).
std::optional<std::uint16_t> effective_port(const Url& url) {
  if (url.port) return url.port;
  if (url.scheme == "http") return 80;
  if (url.scheme == "https") return 443;
  return std::nullopt;
}

}  // namespace

bool same_origin(const Url& a, const Url& b) {
  return a.scheme == b.scheme && quor_core::equals_ignoring_ascii_case(a.host, b.host) &&
         effective_port(a) == effective_port(b);
}

bool is_loopback_host(std::string_view host) {
  if (quor_core::equals_ignoring_ascii_case(host, "localhost")) return true;
  if (host.size() >= 2 && host.front() == '[' && host.back() == ']') {
    host = host.substr(1, host.size() - 2);
  }
  const std::string text(host);
  in_addr v4{};
  if (inet_pton(AF_INET, text.c_str(), &v4) == 1) {
    return (ntohl(v4.s_addr) >> 24) == 127;
  }
  in6_addr v6{};
  return inet_pton(AF_INET6, text.c_str(), &v6) == 1 && IN6_IS_ADDR_LOOPBACK(&v6);
}

std::expected<std::string, std::string> append_query(
    std::string_view url, const std::vector<std::pair<std::string, std::string>>& pairs) {
  if (auto checked = parse_handle(url); !checked)
    return std::unexpected(std::move(checked).error());
  // Appended as text: the parser would rewrite the escapes it did not make.
  const std::size_t fragment = std::min(url.find('#'), url.size());
  std::string out(url.substr(0, fragment));
  const std::size_t mark = out.find('?');
  bool first = mark == std::string::npos || mark + 1 == out.size();
  if (mark == std::string::npos) out += '?';
  for (const auto& [name, value] : pairs) {
    if (!first) out += '&';
    first = false;
    out += form_urlencode(name) + "=" + form_urlencode(value);
  }
  out += url.substr(fragment);
  return out;
}

std::string form_urlencode(std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(text.size());
  for (const char ch : text) {
    const auto byte = static_cast<unsigned char>(ch);
    // Every other byte, including each byte of a multi-byte UTF-8 character, becomes two
    // upper-case hex digits: "/" gives "%2F".
    const bool plain =
        quor_core::is_ascii_alnum(ch) || ch == '*' || ch == '-' || ch == '.' || ch == '_';
    if (plain) {
      out += ch;
    } else if (byte == ' ') {
      out += '+';
    } else {
      out += '%';
      out += kHex[byte >> 4];
      out += kHex[byte & 0x0F];
    }
  }
  return out;
}

namespace {

// The byte a "%XX" escape starting at `at` stands for, when there is one.
std::optional<char> escaped_byte(std::string_view text, std::size_t at) {
  const std::string_view digits = text.substr(at + 1, 2);
  unsigned byte = 0;
  if (text[at] != '%' || digits.size() != 2) return std::nullopt;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + 2, byte, 16);
  // Both characters must be hex digits; "%4G" parses only "4" and is refused.
  if (error != std::errc() || end != digits.data() + 2) return std::nullopt;
  return static_cast<char>(byte);
}

}  // namespace

std::string form_urldecode(std::string_view text) {
  std::string bytes;
  bytes.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (const auto byte = escaped_byte(text, i)) {
      bytes += *byte;
      // Skips the two digits, so "%2B" stays a plus; only a literal '+' becomes a space.
      i += 2;
    } else {
      bytes += text[i] == '+' ? ' ' : text[i];
    }
  }
  return quor_core::utf8::to_lossy(bytes);
}

std::string strip_userinfo(std::string_view text) {
  const std::size_t scheme_end = text.find("://");
  const std::size_t authority = scheme_end == std::string_view::npos ? 0 : scheme_end + 3;
  const std::size_t authority_end = text.find_first_of("/?#", authority);
  const std::string_view host_part = text.substr(authority, authority_end - authority);
  const std::size_t at = host_part.rfind('@');
  if (at == std::string_view::npos) return std::string(text);
  std::string out(text.substr(0, authority));
  out += text.substr(authority + at + 1);
  return out;
}

}  // namespace netkit
