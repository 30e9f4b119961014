#include "netkit/curl_transport.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <string_view>
#include <utility>

#include "netkit/url.h"

namespace netkit {
namespace {

constexpr std::size_t kMaxIdleHandles = 16;
constexpr std::array<std::string_view, 6> kProxySchemes = {"http",    "https",  "socks4",
                                                           "socks4a", "socks5", "socks5h"};

struct SlistFree {
  void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};
using Slist = std::unique_ptr<curl_slist, SlistFree>;

// What the callbacks of one transfer share.
struct Transfer {
  CURL* easy;
  const PreparedRequest* request;
  HttpResponse* answer;
  std::stop_token stop;
  std::size_t max_body_bytes;
  std::size_t body_bytes = 0;  // of the final answer, so far
  bool body_too_large = false;
};

std::uint16_t response_code(CURL* easy) {
  long code = 0;
  curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &code);
  return static_cast<std::uint16_t>(std::clamp(code, 0L, 999L));
}

bool skips_body(const PreparedRequest& request, std::uint16_t status) {
  return std::ranges::find(request.skip_body_statuses, status) != request.skip_body_statuses.end();
}

// Whether the transfer uploads a body: an empty one for a bodiless POST,
// PUT or PATCH.
bool sends_body(const PreparedRequest& request) {
  switch (request.method) {
    case HttpMethod::Post:
    case HttpMethod::Put:
    case HttpMethod::Patch:
      return true;
    default:
      return request.body.has_value();
  }
}

// The method to name on the request line when libcurl's own choice (GET,
// HEAD, or POST for a transfer with a body) would be another.
const char* custom_method(const PreparedRequest& request) {
  switch (request.method) {
    case HttpMethod::Get:
      return request.body ? "GET" : nullptr;
    case HttpMethod::Head:
    case HttpMethod::Post:
      return nullptr;
    case HttpMethod::Put:
      return "PUT";
    case HttpMethod::Patch:
      return "PATCH";
    case HttpMethod::Delete:
      return "DELETE";
    case HttpMethod::Options:
      return "OPTIONS";
  }
  return nullptr;
}

std::string_view trim_line(std::string_view s) {
  const auto first = s.find_first_not_of(" \t\r\n");
  if (first == std::string_view::npos) return {};
  return s.substr(first, s.find_last_not_of(" \t\r\n") - first + 1);
}

size_t on_header(char* data, size_t size, size_t count, void* user) {
  auto* transfer = static_cast<Transfer*>(user);
  const std::string_view line(data, size * count);
  // Each response of a redirect chain starts with its status line; only the
  // last response's headers count.
  if (line.starts_with("HTTP/")) {
    transfer->answer->headers.clear();
  } else if (const auto colon = line.find(':'); colon != std::string_view::npos) {
    transfer->answer->headers.emplace_back(std::string(trim_line(line.substr(0, colon))),
                                           std::string(trim_line(line.substr(colon + 1))));
  }
  return size * count;
}

size_t on_body(char* data, size_t size, size_t count, void* user) {
  auto* transfer = static_cast<Transfer*>(user);
  // A body the caller does not want is dropped unread: stopping here ends
  // the transfer.
  if (skips_body(*transfer->request, response_code(transfer->easy))) return 0;
  // So is one past the cap, before it takes the memory or the sink's room.
  const std::string_view piece(data, size * count);
  const std::size_t cap = transfer->max_body_bytes;
  if (cap != 0 && piece.size() > cap - transfer->body_bytes) {
    transfer->body_too_large = true;
    return 0;
  }
  transfer->body_bytes += piece.size();
  const BodySink& sink = transfer->request->body_sink;
  if (!sink) {
    transfer->answer->body.append(piece);
    return piece.size();
  }
  curl_off_t total = -1;
  curl_easy_getinfo(transfer->easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &total);
  const bool taken =
      sink(piece, total >= 0 ? std::optional<std::uint64_t>(static_cast<std::uint64_t>(total))
                             : std::nullopt);
  return taken ? piece.size() : 0;
}

int on_progress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  return static_cast<Transfer*>(user)->stop.stop_requested() ? 1 : 0;
}

// The header line libcurl expects; "Name;" sends an empty value, where
// "Name:" would remove the header.
std::string header_line(const Header& header) {
  if (header.second.empty()) return header.first + ";";
  return header.first + ": " + header.second;
}

Slist header_list(const PreparedRequest& request) {
  curl_slist* list = nullptr;
  auto append = [&list](const std::string& line) {
    if (curl_slist* grown = curl_slist_append(list, line.c_str())) list = grown;
  };
  for (const auto& header : request.headers) append(header_line(header));
  if (sends_body(request)) {
    // The body goes as given: no form content type and no 100-continue
    // round trip that libcurl would add on its own.
    if (!find_header(request.headers, "Content-Type")) append("Content-Type:");
    append("Expect:");
  }
  return Slist(list);
}

long timeout_millis(std::chrono::nanoseconds timeout) {
  // libcurl reads 0 as "no limit"; the shortest limit is 1 ms.
  const auto millis = std::chrono::ceil<std::chrono::milliseconds>(timeout).count();
  return static_cast<long>(std::max<std::int64_t>(millis, 1));
}

HttpError::Stage transport_stage(CURLcode code) {
  switch (code) {
    case CURLE_COULDNT_RESOLVE_PROXY:
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_CONNECT:
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
      return HttpError::Stage::Connect;
    case CURLE_BAD_CONTENT_ENCODING:
      return HttpError::Stage::Decode;
    default:
      return HttpError::Stage::Other;
  }
}

// os_errno: the system's error of the transfer's last connection attempt.
HttpError from_transport(CURLcode code, long os_errno, const char* error_buffer) {
  std::string message = error_buffer[0] != '\0' ? error_buffer : curl_easy_strerror(code);
  if (code == CURLE_OPERATION_TIMEDOUT) return HttpError::timeout(std::move(message));
  if (code == CURLE_COULDNT_CONNECT && os_errno == ECONNREFUSED) {
    return HttpError::refused(std::move(message));
  }
  if (code == CURLE_COULDNT_RESOLVE_HOST || code == CURLE_COULDNT_RESOLVE_PROXY) {
    return HttpError::unresolved(std::move(message));
  }
  return HttpError::transport(std::move(message), transport_stage(code));
}

// The proxy URL libcurl gets, or the reason it is refused. A text without a
// scheme is an http proxy.
std::expected<std::string, std::string> proxy_url(const std::string& text) {
  std::string candidate = text.find("://") == std::string::npos ? "http://" + text : text;
  auto url = parse_url(candidate);
  if (!url) return std::unexpected(std::move(url).error());
  if (std::ranges::find(kProxySchemes, url->scheme) == kProxySchemes.end()) {
    return std::unexpected("unsupported proxy scheme '" + url->scheme + "'");
  }
  return candidate;
}

// The user agent (when there is one) first, then the configured defaults; a
// later header replaces an earlier one of the same name.
std::expected<Headers, HttpError> default_headers(const HttpConfig& config) {
  Headers merged;
  auto put = [&merged](const Header& header) -> std::optional<HttpError> {
    if (auto problem = check_header(header)) return HttpError::config(*problem);
    std::erase_if(merged,
                  [&](const Header& h) { return header_name_equals(h.first, header.first); });
    merged.push_back(header);
    return std::nullopt;
  };
  if (!config.user_agent.empty()) {
    if (auto error = put({"User-Agent", config.user_agent})) return std::unexpected(*error);
  }
  for (const auto& header : config.default_headers) {
    if (auto error = put(header)) return std::unexpected(*error);
  }
  return merged;
}

CURLcode global_init() {
  static const CURLcode code = curl_global_init(CURL_GLOBAL_DEFAULT);
  return code;
}

}  // namespace

CurlTransport::CurlTransport(HttpConfig config) : config_(std::move(config)) {}

std::expected<std::unique_ptr<CurlTransport>, HttpError> CurlTransport::create(HttpConfig config) {
  auto defaults = default_headers(config);
  if (!defaults) return std::unexpected(std::move(defaults).error());
  // The user agent is one of the defaults from here on.
  config.default_headers = std::move(*defaults);
  if (config.proxy.kind == ProxyMode::Kind::Url) {
    auto url = proxy_url(config.proxy.url);
    if (!url) {
      // The proxy text may carry a password.
      return std::unexpected(HttpError::config(
          "invalid proxy '" + strip_userinfo(config.proxy.url) + "': " + url.error()));
    }
    config.proxy.url = std::move(*url);
  }
  if (const CURLcode code = global_init(); code != CURLE_OK) {
    return std::unexpected(HttpError::config(curl_easy_strerror(code)));
  }
  std::unique_ptr<CurlTransport> transport(new CurlTransport(std::move(config)));
  transport->share_ = curl_share_init();
  if (transport->share_ == nullptr) {
    return std::unexpected(HttpError::config("cannot create the shared transfer state"));
  }
  CURLSH* share = transport->share_;
  curl_share_setopt(share, CURLSHOPT_LOCKFUNC, &CurlTransport::lock);
  curl_share_setopt(share, CURLSHOPT_UNLOCKFUNC, &CurlTransport::unlock);
  curl_share_setopt(share, CURLSHOPT_USERDATA, transport.get());
  for (const curl_lock_data data :
       {CURL_LOCK_DATA_COOKIE, CURL_LOCK_DATA_DNS, CURL_LOCK_DATA_SSL_SESSION}) {
    if (const CURLSHcode code = curl_share_setopt(share, CURLSHOPT_SHARE, data);
        code != CURLSHE_OK) {
      return std::unexpected(HttpError::config(curl_share_strerror(code)));
    }
  }
  return transport;
}

CurlTransport::~CurlTransport() {
  for (CURL* easy : idle_) curl_easy_cleanup(easy);
  if (share_ != nullptr) curl_share_cleanup(share_);
}

void CurlTransport::lock(CURL*, curl_lock_data data, curl_lock_access, void* self) {
  static_cast<CurlTransport*>(self)->share_locks_[data].lock();
}

void CurlTransport::unlock(CURL*, curl_lock_data data, void* self) {
  static_cast<CurlTransport*>(self)->share_locks_[data].unlock();
}

std::expected<PreparedRequest, HttpError> CurlTransport::prepare(const HttpRequest& request) const {
  for (const auto& header : request.headers) {
    if (auto problem = check_header(header))
      return std::unexpected(HttpError::invalid_request(*problem));
  }
  auto url = parse_url(request.url);
  if (!url) return std::unexpected(HttpError::invalid_request("invalid URL: " + url.error()));
  if (url->scheme != "http" && url->scheme != "https") {
    return std::unexpected(HttpError::invalid_request("URL scheme is not allowed"));
  }
  PreparedRequest prepared{request.method,    request.url, request.headers,
                           request.body,      {},          request.max_redirects,
                           request.body_sink, {}};
  if (!request.query.empty()) {
    auto with_query = append_query(request.url, request.query);
    if (!with_query) {
      return std::unexpected(HttpError::invalid_request("invalid URL: " + with_query.error()));
    }
    prepared.url = std::move(*with_query);
  }
  for (const auto& header : config_.default_headers) {
    if (!find_header(request.headers, header.first)) prepared.headers.push_back(header);
  }
  return prepared;
}

// Handles keep their open connections between transfers. They are set up
// once and never reset: curl_easy_reset loses the cookie-file list of
// libcurl 7.88 (a leak), and the options below never change anyway.
CURL* CurlTransport::new_handle() const {
  CURL* easy = curl_easy_init();
  if (easy == nullptr) return nullptr;
  curl_easy_setopt(easy, CURLOPT_SHARE, share_);
  curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(easy, CURLOPT_ACCEPT_ENCODING, "gzip");
  curl_easy_setopt(easy, CURLOPT_COOKIEFILE, "");  // cookie engine on, in memory only
  curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS,
                   timeout_millis(config_.connect_timeout.value_or(config_.request_timeout)));
  curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &on_header);
  curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &on_body);
  curl_easy_setopt(easy, CURLOPT_NOPROGRESS, 0L);
  curl_easy_setopt(easy, CURLOPT_XFERINFOFUNCTION, &on_progress);
  switch (config_.proxy.kind) {
    case ProxyMode::Kind::System:
      break;  // libcurl reads the proxy environment variables
    case ProxyMode::Kind::Direct:
      curl_easy_setopt(easy, CURLOPT_PROXY, "");
      break;
    case ProxyMode::Kind::Url:
      curl_easy_setopt(easy, CURLOPT_PROXY, config_.proxy.url.c_str());
      curl_easy_setopt(easy, CURLOPT_NOPROXY, "");  // no_proxy must not bypass it
      break;
  }
  return easy;
}

CURL* CurlTransport::take_handle() const {
  {
    std::lock_guard lock(idle_mutex_);
    if (!idle_.empty()) {
      CURL* easy = idle_.back();
      idle_.pop_back();
      return easy;
    }
  }
  return new_handle();
}

void CurlTransport::return_handle(CURL* easy) const {
  // Drop the pointers into the finished transfer.
  curl_easy_setopt(easy, CURLOPT_HTTPHEADER, nullptr);
  curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, nullptr);
  curl_easy_setopt(easy, CURLOPT_POSTFIELDS, nullptr);
  std::lock_guard lock(idle_mutex_);
  if (idle_.size() < kMaxIdleHandles) {
    idle_.push_back(easy);
    return;
  }
  curl_easy_cleanup(easy);
}

void CurlTransport::configure(CURL* easy, const PreparedRequest& request, curl_slist* headers,
                              void* transfer, char* error_buffer) {
  curl_easy_setopt(easy, CURLOPT_URL, request.url.c_str());
  curl_easy_setopt(easy, CURLOPT_HTTPHEADER, headers);
  curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, error_buffer);
  curl_easy_setopt(easy, CURLOPT_HEADERDATA, transfer);
  curl_easy_setopt(easy, CURLOPT_WRITEDATA, transfer);
  curl_easy_setopt(easy, CURLOPT_XFERINFODATA, transfer);
  // Handles are reused: every transfer sets the method afresh (HTTPGET also
  // clears an earlier HEAD's NOBODY).
  curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
  curl_easy_setopt(easy, CURLOPT_NOBODY, request.method == HttpMethod::Head ? 1L : 0L);
  curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, custom_method(request));
  curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, request.max_redirects > 0 ? 1L : 0L);
  curl_easy_setopt(easy, CURLOPT_MAXREDIRS, static_cast<long>(std::max(request.max_redirects, 0)));
  if (sends_body(request)) {
    const std::string_view body = request.body ? std::string_view(*request.body) : "";
    curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
    curl_easy_setopt(easy, CURLOPT_POSTFIELDS, body.data());
  }
}

std::expected<HttpResponse, HttpError> CurlTransport::perform(const PreparedRequest& request,
                                                              std::stop_token stop) const {
  CURL* easy = take_handle();
  if (easy == nullptr) return std::unexpected(HttpError::transport("cannot create a transfer"));
  const Slist headers = header_list(request);
  HttpResponse answer;
  Transfer transfer{easy, &request, &answer, stop, config_.max_body_bytes};
  std::array<char, CURL_ERROR_SIZE> error_buffer{};
  configure(easy, request, headers.get(), &transfer, error_buffer.data());
  // Set for every transfer: the handle keeps what the last one asked for.
  const auto timeout =
      std::min(request.timeout.value_or(config_.request_timeout), config_.request_timeout);
  curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, timeout_millis(timeout));

  const CURLcode code = curl_easy_perform(easy);
  answer.status = response_code(easy);
  char* final_url = nullptr;
  curl_easy_getinfo(easy, CURLINFO_EFFECTIVE_URL, &final_url);
  answer.url = final_url != nullptr ? final_url : request.url;
  long os_errno = 0;
  curl_easy_getinfo(easy, CURLINFO_OS_ERRNO, &os_errno);
  return_handle(easy);
  if (code == CURLE_ABORTED_BY_CALLBACK && stop.stop_requested()) {
    return std::unexpected(HttpError::cancelled());
  }
  if (transfer.body_too_large) {
    return std::unexpected(HttpError::transport(
        "answer body larger than " + std::to_string(config_.max_body_bytes) + " bytes",
        HttpError::Stage::Body));
  }
  if (code != CURLE_OK && !skips_body(request, answer.status)) {
    return std::unexpected(from_transport(code, os_errno, error_buffer.data()));
  }
  return answer;
}

}  // namespace netkit
