#include "console-apple/report_segment.h"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <limits>

#include "netkit/url.h"
#include "quor-core/text/utf8.h"

namespace console_apple {
namespace {

constexpr int kSegmentRedirects = 3;

AppleConsoleError cannot_unpack(std::string_view why) {
  return AppleConsoleError::UnexpectedResponse{"cannot unpack report segment: " + std::string(why)};
}

bool is_gzip(std::string_view bytes) {
  return bytes.size() >= 2 && bytes[0] == '\x1f' && bytes[1] == '\x8b';
}

struct Inflater {
  z_stream stream{};
  bool ready = false;
  Inflater() { ready = inflateInit2(&stream, 16 + MAX_WBITS) == Z_OK; }  // gzip framing only
  ~Inflater() {
    if (ready) inflateEnd(&stream);
  }
  Inflater(const Inflater&) = delete;
  Inflater& operator=(const Inflater&) = delete;
};

// The first gzip member of `bytes`, at most `max_unpacked` bytes of it.
std::expected<std::string, AppleConsoleError> gunzip(std::string_view bytes,
                                                     std::size_t max_unpacked) {
  if (bytes.size() > std::numeric_limits<uInt>::max()) {
    return std::unexpected(cannot_unpack("too much gzip data"));
  }
  Inflater inflater;
  if (!inflater.ready) return std::unexpected(cannot_unpack("cannot start the gzip reader"));
  z_stream& z = inflater.stream;
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
  z.avail_in = static_cast<uInt>(bytes.size());
  std::string out;
  std::array<char, 64 * 1024> chunk{};
  for (;;) {
    z.next_out = reinterpret_cast<Bytef*>(chunk.data());
    z.avail_out = static_cast<uInt>(chunk.size());
    const int rc = inflate(&z, Z_NO_FLUSH);
    const std::size_t produced = chunk.size() - z.avail_out;
    if (produced > max_unpacked - out.size()) {
      return std::unexpected(
          cannot_unpack("more than " + std::to_string(max_unpacked) + " bytes unpacked"));
    }
    out.append(chunk.data(), produced);
    if (rc == Z_STREAM_END) return out;
    if (rc == Z_BUF_ERROR && z.avail_in == 0) {
      return std::unexpected(cannot_unpack("gzip data ends early"));
    }
    if (rc != Z_OK && rc != Z_BUF_ERROR) {
      return std::unexpected(cannot_unpack(z.msg != nullptr ? z.msg : "corrupt gzip data"));
    }
  }
}

}  // namespace

std::expected<std::string, AppleConsoleError> unpack_report_segment(std::string bytes,
                                                                    std::size_t max_unpacked) {
  if (!is_gzip(bytes)) {
    if (!quor_core::utf8::is_valid(bytes)) {
      return std::unexpected(AppleConsoleError::UnexpectedResponse{"report segment is not UTF-8"});
    }
    return bytes;
  }
  auto text = gunzip(bytes, max_unpacked);
  if (text && !quor_core::utf8::is_valid(*text)) {
    return std::unexpected(cannot_unpack("stream did not contain valid UTF-8"));
  }
  return text;
}

std::expected<std::string, AppleConsoleError> download_report_segment(const AscClient& client,
                                                                      const std::string& url,
                                                                      std::stop_token stop) {
  const auto parsed = netkit::parse_url(url);
  if (!parsed) {
    return std::unexpected(AppleConsoleError::InvalidInput{"bad segment url: " + parsed.error()});
  }
  const bool secure = parsed->scheme == "https" ||
                      (parsed->scheme == "http" && netkit::is_loopback_host(parsed->host));
  if (!secure || parsed->userinfo) {
    return std::unexpected(AppleConsoleError::RefusingCredentials{parsed->host});
  }
  netkit::HttpRequest request(url);
  request.max_redirects = kSegmentRedirects;
  auto response = client.download_http().send(request, stop);
  if (!response) {
    if (response.error().stage == netkit::HttpError::Stage::Body) {
      return std::unexpected(AppleConsoleError::UnexpectedResponse{"report segment is too large"});
    }
    return std::unexpected(AppleConsoleError::network(response.error()));
  }
  if (!response->is_success()) {
    return std::unexpected(
        AppleConsoleError::ApiStatus{response->status, "report segment download failed"});
  }
  return unpack_report_segment(std::move(response->body),
                               client.config().max_unpacked_segment_bytes);
}

}  // namespace console_apple
