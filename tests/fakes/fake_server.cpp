/*
 * Runs a scripted HTTP server on a loopback port with cpp-httplib. Every method on every path goes
 * to State::handle, which logs the request, takes the route's next scripted reply and shapes the
 * response with an echo template, a delay, a paused body or endless chunks. The scripts and the
 * log live in State under one mutex, which the test thread (on, requests) and the server's worker
 * threads share. The constructor binds before it starts the listen thread, so the port is known at
 * once. The destructor sets stopping first so that every waiting reply wakes, then stops the
 * server and joins its thread.
 */
#include "tests/fakes/fake_server.h"

#include <httplib.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <condition_variable>
#include <map>
#include <mutex>
#include <stdexcept>
#include <thread>

namespace fakes {
namespace {

constexpr const char* kDefaultContentType = "text/plain; charset=utf-8";

struct Script {
  std::vector<Reply> replies;
  std::size_t next = 0;
};

// Header names compare case-insensitively, so "content-type" matches "Content-Type", while strings
// of different length never match.
bool same_name(std::string_view a, std::string_view b) {
  return std::ranges::equal(a, b, [](char x, char y) {
    return std::tolower(static_cast<unsigned char>(x)) ==
           std::tolower(static_cast<unsigned char>(y));
  });
}

// The server reads a multipart/form-data body into its parts; any other
// body arrives whole in `req.body`.
Request logged(const httplib::Request& req, std::vector<FormPart> parts) {
  // The query comes from the raw target, so it stays exactly as sent, including any
  // percent-encoding.
  Request request{req.method, req.path, {}, {}, req.body, std::move(parts)};
  if (const auto mark = req.target.find('?'); mark != std::string::npos) {
    request.query = req.target.substr(mark + 1);
  }
  // httplib keeps headers in a multimap ordered by name, so the logged list comes out sorted
  // rather than in arrival order.
  for (const auto& [name, value] : req.headers) request.headers.emplace_back(name, value);
  return request;
}

std::string json_escaped(std::string_view text) {
  std::string out;
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (byte < 0x20) {
      constexpr char kHex[] = "0123456789abcdef";
      out += "\\u00";
      out += kHex[byte >> 4];
      out += kHex[byte & 0xF];
    } else {
      out += c;
    }
  }
  return out;
}

void replace_all(std::string& text, std::string_view from, std::string_view to) {
  // The search resumes after the inserted text, so a replacement that contains `from` is not
  // expanded again.
  for (std::size_t at = text.find(from); at != std::string::npos;
       at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
}

// The template with the request put in.
std::string echoed(std::string body, const httplib::Request& req) {
  std::string request = req.method + " " + req.target + "\n";
  for (const auto& [name, value] : req.headers) request += name + ": " + value + "\n";
  request += "\n" + req.body;
  replace_all(body, "{request-json}", json_escaped(request));
  replace_all(body, "{request}", request);
  return body;
}

}  // namespace

std::string Request::header(std::string_view name) const {
  for (const auto& [key, value] : headers) {
    if (same_name(key, name)) return value;
  }
  return {};
}

struct FakeServer::State {
  httplib::Server server;
  int port = 0;
  std::thread thread;
  std::atomic<bool> listening_done = false;

  mutable std::mutex mutex;
  std::condition_variable stopping_cv;
  bool stopping = false;
  // The key is (method, exact path), so a query string never selects a route.
  std::map<std::pair<std::string, std::string>, Script> routes;
  std::vector<Request> log;

  // Logs the request and takes the route's next reply (404 when unscripted).
  Reply next_reply(const httplib::Request& req, std::vector<FormPart> parts) {
    std::lock_guard lock(mutex);
    log.push_back(logged(req, std::move(parts)));
    const auto it = routes.find({req.method, req.path});
    // A route scripted with an empty list answers 404 like an unscripted one.
    if (it == routes.end() || it->second.replies.empty()) return Reply(404);
    Script& script = it->second;
    // Past the end, the last reply repeats: with 2 replies, requests 1, 2 and 3 take indexes 0, 1
    // and 1.
    const Reply& reply = script.replies[std::min(script.next, script.replies.size() - 1)];
    ++script.next;
    // The reply goes back by value, so handle can rewrite its body for echo without changing the
    // script.
    return reply;
  }

  bool stopping_now() const {
    std::lock_guard lock(mutex);
    return stopping;
  }

  void wait(std::chrono::milliseconds delay) {
    std::unique_lock lock(mutex);
    // The predicate wakes the wait as soon as the destructor sets stopping, so a long delay never
    // holds up shutdown.
    stopping_cv.wait_for(lock, delay, [this] { return stopping; });
  }

  void handle(const httplib::Request& req, httplib::Response& res,
              std::vector<FormPart> parts = {}) {
    Reply reply = next_reply(req, std::move(parts));
    if (reply.echo) reply.body = echoed(reply.body, req);
    if (reply.delay > std::chrono::milliseconds::zero()) wait(reply.delay);
    res.status = reply.status;
    // Content-Type is kept apart because set_content and the content providers take it as an
    // argument, while every other header is set directly.
    std::string content_type = kDefaultContentType;
    for (const auto& [name, value] : reply.headers) {
      if (same_name(name, "Content-Type")) {
        content_type = value;
      } else {
        res.set_header(name, value);
      }
    }
    if (reply.endless) {
      res.set_chunked_content_provider(
          content_type, [this, reply](std::size_t offset, httplib::DataSink& sink) {
            // offset counts the bytes already sent, so no pause comes before the first chunk and
            // one comes before each later chunk.
            if (offset > 0 && reply.body_pause > std::chrono::milliseconds::zero()) {
              wait(reply.body_pause);
            }
            // False ends the answer: the client hung up, or the server stops.
            return sink.write(reply.body.data(), reply.body.size()) && !stopping_now();
          });
      return;
    }
    // Without a pause, the body goes out whole; with one, it is sent chunked in two halves.
    if (reply.body_pause == std::chrono::milliseconds::zero()) {
      res.set_content(reply.body, content_type);
      return;
    }
    res.set_chunked_content_provider(
        content_type, [this, reply](std::size_t, httplib::DataSink& sink) {
          // For a 5-byte body, half is 2: bytes 0-1 go out first and bytes 2-4 after the pause.
          const std::size_t half = reply.body.size() / 2;
          sink.write(reply.body.data(), half);
          wait(reply.body_pause);
          sink.write(reply.body.data() + half, reply.body.size() - half);
          // done() ends the chunked answer, so this provider runs only once.
          sink.done();
          return true;
        });
  }
};

FakeServer::FakeServer() : state_(std::make_unique<State>()) {
  State& s = *state_;
  // The lambdas capture State by reference, and it sits behind a unique_ptr, so its address stays
  // fixed for the server threads.
  const auto handler = [&s](const httplib::Request& req, httplib::Response& res) {
    s.handle(req, res);
  };
  s.server.Get(".*", handler);
  // A form's parts are kept in the order they arrived.
  s.server.Post(".*", [&s](const httplib::Request& req, httplib::Response& res,
                           const httplib::ContentReader& read) {
    std::vector<FormPart> parts;
    if (req.is_multipart_form_data()) {
      read(
          [&parts](const httplib::MultipartFormData& header) {
            // Each part header opens a new part, and the content callback appends to the latest
            // one.
            parts.push_back({header.name, header.filename, header.content_type, {}});
            return true;
          },
          [&parts](const char* data, std::size_t length) {
            parts.back().content.append(data, length);
            return true;
          });
      s.handle(req, res, std::move(parts));
      return;
    }
    // A POST body that is not multipart arrives only through the reader, so it is collected into a
    // copy of the request before handling.
    httplib::Request whole = req;
    read([&whole](const char* data, std::size_t length) {
      whole.body.append(data, length);
      return true;
    });
    s.handle(whole, res);
  });
  s.server.Put(".*", handler);
  s.server.Patch(".*", handler);
  s.server.Delete(".*", handler);
  s.server.Options(".*", handler);
  s.server.set_keep_alive_max_count(1);
  s.port = s.server.bind_to_any_port("127.0.0.1");
  if (s.port < 0) throw std::runtime_error("cannot bind a local port");
  // The socket listens from here on; requests wait in its backlog until the
  // loop below accepts them.
  s.thread = std::thread([&s] {
    s.server.listen_after_bind();
    // This is set once the loop has returned, so the destructor does not spin forever on a loop
    // that already ended.
    s.listening_done = true;
  });
}

FakeServer::~FakeServer() {
  State& s = *state_;
  {
    std::lock_guard lock(s.mutex);
    s.stopping = true;
  }
  s.stopping_cv.notify_all();
  // stop() only works once the accept loop runs.
  while (!s.server.is_running() && !s.listening_done) std::this_thread::yield();
  s.server.stop();
  s.thread.join();
}

int FakeServer::port() const {
  return state_->port;
}

std::string FakeServer::base_url() const {
  return "http://127.0.0.1:" + std::to_string(state_->port);
}

std::string FakeServer::url(std::string_view path_and_query) const {
  return base_url() + std::string(path_and_query);
}

// insert_or_assign resets next to 0, so a rescripted route starts again from its first reply.
void FakeServer::on(std::string method, std::string path, std::vector<Reply> replies) {
  std::lock_guard lock(state_->mutex);
  state_->routes.insert_or_assign({std::move(method), std::move(path)},
                                  Script{std::move(replies), 0});
}

std::vector<Request> FakeServer::requests() const {
  std::lock_guard lock(state_->mutex);
  // The copy is taken under the lock, so the caller can read it while requests keep arriving.
  return state_->log;
}

}  // namespace fakes
