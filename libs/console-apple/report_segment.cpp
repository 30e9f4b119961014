/*
 * Reads a segment's bytes as lines. Gzip data is inflated with zlib into a 64 KiB buffer, and each
 * filled piece goes to a LineSplitter, which holds only the unfinished line and hands each
 * complete one to the caller's callback. Plain bytes go to the same splitter in one go. finish
 * must follow the last feed so that a final line without a line feed is still emitted.
 * download_report_segment checks the URL, fetches it with the client's download HTTP client and
 * sends every line into a ReportFold.
 */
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
  // Set only when inflateInit2 succeeded; the destructor ends the stream only then, and
  // gunzip_lines refuses to inflate without it.
  bool ready = false;
  Inflater() { ready = inflateInit2(&stream, 16 + MAX_WBITS) == Z_OK; }  // gzip framing only
  ~Inflater() {
    if (ready) inflateEnd(&stream);
  }
  // A copy would share zlib's internal state and end it twice, so copying is ruled out.
  Inflater(const Inflater&) = delete;
  Inflater& operator=(const Inflater&) = delete;
};

// Cuts text arriving in pieces into lines, holding at most one line (and
// of a line past the bound, only the bound and one byte more).
class LineSplitter {
 public:
  explicit LineSplitter(const std::function<void(std::string_view)>& line) : line_(line) {}

  // False once a line is not UTF-8.
  bool feed(std::string_view text) {
    while (!text.empty()) {
      // Example: with "ab" held, feeding "c\nde" emits "abc", clears it, then holds "de" until a
      // later line feed or finish.
      const std::size_t end = text.find('\n');
      const std::string_view piece = text.substr(0, end);
      if (end == std::string_view::npos) {
        keep(piece);
        return true;
      }
      text.remove_prefix(end + 1);
      // With nothing held, a whole line inside this piece is emitted straight from the input
      // without copying.
      if (partial_.empty()) {
        if (!emit(piece)) return false;
        continue;
      }
      keep(piece);
      if (!emit(partial_)) return false;
      partial_.clear();
    }
    return true;
  }

  // The last line, when the text does not end with a line feed.
  bool finish() { return partial_.empty() || emit(partial_); }

 private:
  void keep(std::string_view piece) {
    // Room left below bound+1 bytes. Example: with the bound at 65536 and 65530 bytes held, room
    // is 7; at 65537 held it is 0, so further bytes are dropped but the line still ends at its
    // next line feed.
    const std::size_t room =
        kMaxReportLineBytes + 1 - std::min(partial_.size(), kMaxReportLineBytes + 1);
    partial_.append(piece.substr(0, std::min(piece.size(), room)));
  }

  bool emit(std::string_view line) {
    // Over-long lines skip the UTF-8 check and go on at bound+1 bytes, still longer than the
    // bound, so the receiver can tell them from real lines.
    if (line.size() > kMaxReportLineBytes) {
      line_(line.substr(0, kMaxReportLineBytes + 1));
      return true;
    }
    if (!quor_core::utf8::is_valid(line)) return false;
    line_(line);
    return true;
  }

  // A reference to the caller's callback, so the splitter must not outlive it.
  const std::function<void(std::string_view)>& line_;
  std::string partial_;
};

// Every gzip member of `bytes`, at most `max_unpacked` bytes in all,
// into `lines` as it unpacks.
std::expected<void, AppleConsoleError> gunzip_lines(std::string_view bytes,
                                                    std::size_t max_unpacked, LineSplitter& lines) {
  // avail_in is a uInt, so input larger than that cannot be handed to zlib in one go.
  if (bytes.size() > std::numeric_limits<uInt>::max()) {
    return std::unexpected(cannot_unpack("too much gzip data"));
  }
  Inflater inflater;
  if (!inflater.ready) return std::unexpected(cannot_unpack("cannot start the gzip reader"));
  const auto not_utf8 = [] {
    return std::unexpected(cannot_unpack("stream did not contain valid UTF-8"));
  };
  z_stream& z = inflater.stream;
  // z_stream's next_in is not const, hence the cast; inflate only reads from it.
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
  z.avail_in = static_cast<uInt>(bytes.size());
  std::size_t unpacked = 0;
  std::array<char, 64 * 1024> chunk{};
  for (;;) {
    z.next_out = reinterpret_cast<Bytef*>(chunk.data());
    z.avail_out = static_cast<uInt>(chunk.size());
    const int rc = inflate(&z, Z_NO_FLUSH);
    const std::size_t produced = chunk.size() - z.avail_out;
    // Written as a subtraction so it cannot overflow; unpacked never passes max_unpacked. Example:
    // max 100, 90 unpacked, 20 produced gives 20 > 10 and fails before any of those bytes reach
    // the splitter.
    if (produced > max_unpacked - unpacked) {
      return std::unexpected(
          cannot_unpack("more than " + std::to_string(max_unpacked) + " bytes unpacked"));
    }
    unpacked += produced;
    if (!lines.feed(std::string_view(chunk.data(), produced))) return not_utf8();
    if (rc == Z_STREAM_END) {
      // Another member may follow, as gzip itself reads them; zero bytes
      // after the last one are padding.
      const std::string_view rest(reinterpret_cast<const char*>(z.next_in), z.avail_in);
      if (rest.find_first_not_of('\0') == std::string_view::npos) break;
      // inflateReset leaves next_in and avail_in as they are, so the next pass starts the
      // following member where the last one ended.
      if (inflateReset(&z) != Z_OK) return std::unexpected(cannot_unpack("corrupt gzip data"));
      continue;
    }
    // A fresh 64 KiB output buffer yet no progress and no input left means the data stopped
    // mid-stream.
    if (rc == Z_BUF_ERROR && z.avail_in == 0) {
      return std::unexpected(cannot_unpack("gzip data ends early"));
    }
    // Z_OK, or Z_BUF_ERROR with input still left, loops for another chunk; any other code ends the
    // read.
    if (rc != Z_OK && rc != Z_BUF_ERROR) {
      return std::unexpected(cannot_unpack(z.msg != nullptr ? z.msg : "corrupt gzip data"));
    }
  }
  // Emits a last line that had no line feed after it.
  if (!lines.finish()) return not_utf8();
  return {};
}

}  // namespace

std::expected<void, AppleConsoleError> read_report_segment(
    std::string_view bytes, std::size_t max_unpacked,
    const std::function<void(std::string_view line)>& line) {
  LineSplitter lines(line);
  // Only the first two bytes decide; anything else, empty input included, is read as plain text.
  if (is_gzip(bytes)) return gunzip_lines(bytes, max_unpacked, lines);
  if (!lines.feed(bytes) || !lines.finish()) {
    return std::unexpected(AppleConsoleError::UnexpectedResponse{"report segment is not UTF-8"});
  }
  return {};
}

std::expected<void, AppleConsoleError> download_report_segment(const AscClient& client,
                                                               const std::string& url,
                                                               ReportFold& fold,
                                                               std::stop_token stop) {
  const auto parsed = netkit::parse_url(url);
  if (!parsed) {
    return std::unexpected(AppleConsoleError::InvalidInput{"bad segment url: " + parsed.error()});
  }
  // Plain http is allowed only to a loopback host.
  const bool secure = parsed->scheme == "https" ||
                      (parsed->scheme == "http" && netkit::is_loopback_host(parsed->host));
  if (!secure || parsed->userinfo) {
    return std::unexpected(AppleConsoleError::RefusingCredentials{parsed->host});
  }
  netkit::HttpRequest request(url);
  // Redirects are capped here.
  request.max_redirects = kSegmentRedirects;
  auto response = client.download_http().send(request, stop);
  if (!response) {
    // A failure while reading the body is reported as the segment being too large; every other
    // stage becomes Network.
    if (response.error().stage == netkit::HttpError::Stage::Body) {
      return std::unexpected(AppleConsoleError::UnexpectedResponse{"report segment is too large"});
    }
    return std::unexpected(AppleConsoleError::network(response.error()));
  }
  if (!response->is_success()) {
    return std::unexpected(
        AppleConsoleError::ApiStatus{response->status, "report segment download failed"});
  }
  return read_report_segment(response->body, client.config().max_unpacked_segment_bytes,
                             [&fold](std::string_view line) { fold.add_line(line); });
}

}  // namespace console_apple
