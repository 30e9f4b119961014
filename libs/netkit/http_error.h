#pragma once

// The one error type of the network kit.
#include <chrono>
#include <cstdint>
#include <string>

namespace netkit {

struct HttpError {
  enum class Kind {
    // The two below are not the plain client's: a layer over it (the store
    // clients' paced client) reads them from an answer.
    Throttled,       // the remote asks us to slow down: `status`, `pause`
    Status,          // an answer the caller refuses: `status`, `url`
    Timeout,         // `detail`: the transport's message
    Transport,       // `detail`: the transport's message
    InvalidRequest,  // `detail`
    Config,          // `detail`; only from HttpClient::build
    Cancelled,       // the caller's stop token fired
  };

  // Where a Transport failure happened, for callers that report only that.
  enum class Stage {
    Other,
    Connect,  // resolving the host, connecting, the TLS handshake
    Decode,   // decoding the answer's content encoding
    Body,     // the answer's body ran past the client's max_body_bytes
  };

  explicit HttpError(Kind kind) : kind(kind) {}

  Kind kind;
  std::uint16_t status = 0;
  std::chrono::seconds pause{0};
  std::string url;     // the final URL of the answer, with its query
  std::string detail;  // message of the kinds that carry one
  Stage stage = Stage::Other;
  // Transport: nothing listened at the address, as the operating system
  // reported it (a server that is not running, rather than a broken one).
  bool connection_refused = false;
  // Transport: the host's name (or the proxy's) could not be resolved, as
  // on a computer that is offline. Trying again at once would not help.
  bool host_unresolved = false;

  static HttpError throttled(std::uint16_t status, std::chrono::seconds pause);
  static HttpError status_error(std::uint16_t status, std::string url);
  static HttpError timeout(std::string detail);
  static HttpError transport(std::string detail, Stage stage = Stage::Other);
  // A Transport failure at the Connect stage with connection_refused set.
  static HttpError refused(std::string detail);
  // A Transport failure at the Connect stage with host_unresolved set.
  static HttpError unresolved(std::string detail);
  static HttpError invalid_request(std::string detail);
  static HttpError config(std::string detail);
  static HttpError cancelled();

  // Time-outs, transport failures and server errors (5xx) may pass on a
  // second try; nothing else does, a name that could not be resolved and
  // a body past the cap included.
  bool is_retryable() const;

  // The other side was never reached or stopped answering: a time-out, or
  // a transport failure other than a refused encoding or an oversized
  // body. Callers report it as a connection problem, not as the remote's
  // error.
  bool is_connection_failure() const;

  // The display text, shown to users by the clients built on the kit.
  std::string message() const;
};

}  // namespace netkit
