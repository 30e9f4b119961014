#pragma once

// A scripted HTTP server on 127.0.0.1 and a free port, for tests of every
// network client:
//
//   fakes::FakeServer server;
//   server.on("GET", "/search", {{503}, {200, "ok"}});
//   client.send(server.url("/search?term=x"));   // 503 first, then "ok"
//   server.requests();                           // what arrived, in order
//
// Requests to a route without a script get 404 and are logged as well.
// Every answer closes its connection, so the server stops without waiting
// for idle keep-alive connections.
#include <chrono>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace fakes {

using Headers = std::vector<std::pair<std::string, std::string>>;

struct Reply {
  Reply(int status = 200, std::string body = {}, Headers headers = {},
        std::chrono::milliseconds delay = {})
      : status(status), body(std::move(body)), headers(std::move(headers)), delay(delay) {}

  int status;
  std::string body;
  // "Content-Type" among them replaces the default "text/plain; charset=utf-8".
  // Text types are gzip-compressed when the client accepts gzip.
  Headers headers;
  // Wait before answering, cut short when the server stops; a long delay
  // makes a reply that never comes within a client's time-out.
  std::chrono::milliseconds delay;
  // When set, the head and the first half of the body go out at once and
  // the rest after this pause (cut short when the server stops): a body
  // that is still arriving.
  std::chrono::milliseconds body_pause{};
  // When set, the body goes out again and again, chunk after chunk, for as
  // long as the client reads (or until the server stops): an answer
  // without end. With body_pause, each chunk after the first waits that
  // pause: an answer that drips.
  bool endless = false;
  // When set, the body is a template: "{request}" in it becomes the request
  // as it arrived (method, target, headers, body), "{request-json}" the same
  // text escaped for a JSON string. A server that repeats what it was sent
  // in its error.
  bool echo = false;

  static Reply echoing(int status, std::string body_template, Headers headers = {}) {
    Reply reply(status, std::move(body_template), std::move(headers));
    reply.echo = true;
    return reply;
  }

  static Reply without_end(int status, std::string chunk, Headers headers = {},
                           std::chrono::milliseconds pause = {}) {
    Reply reply(status, std::move(chunk), std::move(headers));
    reply.endless = true;
    reply.body_pause = pause;
    return reply;
  }
};

// One part of a multipart/form-data body, as it arrived.
struct FormPart {
  std::string name;
  std::string filename;      // empty for a plain field
  std::string content_type;  // empty when the part names none
  std::string content;
};

// A request as the server received it.
struct Request {
  std::string method;
  std::string path;             // without the query; a full URL for proxied requests
  std::string query;            // the raw text after "?", empty when none
  Headers headers;              // sorted by name, not in arrival order
  std::string body;             // empty for a multipart/form-data body
  std::vector<FormPart> parts;  // a multipart/form-data body's parts, in order

  // The first value of the header `name` (any case); empty when absent.
  std::string header(std::string_view name) const;
};

class FakeServer {
 public:
  // Binds 127.0.0.1 on a free port and serves until destroyed.
  FakeServer();
  ~FakeServer();
  FakeServer(const FakeServer&) = delete;
  FakeServer& operator=(const FakeServer&) = delete;

  int port() const;
  // "http://127.0.0.1:<port>"
  std::string base_url() const;
  // base_url() + path_and_query
  std::string url(std::string_view path_and_query) const;

  // Scripts the answers to `method` `path` (exact path, query ignored): each
  // request takes the next reply, and the last one repeats. Replaces an
  // earlier script of the route.
  void on(std::string method, std::string path, std::vector<Reply> replies);

  // Every request received so far, in arrival order.
  std::vector<Request> requests() const;

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace fakes
