/*
 * Sends one HTTP request to a model server under a deadline and the job's cancellation.
 * model_server_send starts a TransferWatch thread that sleeps on the clock for the capped time-out
 * and then stops the transfer, unless the job's stop token ends the watch first. After the request
 * returns it joins the watch and sorts a failure into cancelled, timed out or a mapped transport
 * error, in that order. model_server_client builds the HTTP client with a cap on the reply size.
 */
#include "ai/providers/model_server.h"

#include <fmt/format.h>

#include <algorithm>
#include <functional>
#include <thread>

#include "quor-core/text/utf8.h"
#include "quor-core/threads/start_thread.h"

namespace ai::providers {
namespace {

// Upper bound on any time-out, used both for the watch and as the client's own request limit.
constexpr std::chrono::seconds kLongestModelServerTimeout{946'080'000};

// "240", "2.5": the time-out in seconds as the error detail writes it.
std::string seconds_text(std::chrono::nanoseconds timeout) {
  // duration<double> counts seconds with fractions, so 2500 ms prints as "2.5" and 240 s as "240".
  return fmt::format("{}", std::chrono::duration<double>(timeout).count());
}

// Stops `transfer` when `timeout` has passed on the clock or `job` stops,
// whichever comes first, until finished. Remembers whether the time did it.
class TransferWatch {
 public:
  explicit TransferWatch(std::stop_token job)
      : on_job_stop_(std::move(job), [this] { ending_.request_stop(); }) {}
  TransferWatch(const TransferWatch&) = delete;
  TransferWatch& operator=(const TransferWatch&) = delete;
  ~TransferWatch() { finish(); }

  // Fails, watching nothing, when the watch's thread cannot start.
  std::expected<void, quor_core::ThreadStartError> start(const quor_core::Clock& clock,
                                                         std::chrono::nanoseconds timeout,
                                                         std::stop_source transfer) {
    auto thread = quor_core::start_thread(
        [this, &clock, timeout, transfer, ending = ending_.get_token()](std::stop_token) mutable {
          // Only a true result from sleep is recorded as the deadline; the transfer is stopped
          // however the sleep ended, and after finish the request has already returned.
          if (clock.sleep(timeout, ending)) deadline_passed_ = true;
          transfer.request_stop();
        });
    if (!thread) return std::unexpected(thread.error());
    thread_ = *std::move(thread);
    return {};
  }

  // Ends the watch; afterwards deadline_passed() is final.
  void finish() {
    // Stopping ending_ first wakes the sleep, so join does not wait out the full time-out.
    ending_.request_stop();
    if (thread_.joinable()) thread_.join();
  }
  bool deadline_passed() const { return deadline_passed_; }

 private:
  bool deadline_passed_ = false;
  std::stop_source ending_;
  std::stop_callback<std::function<void()>> on_job_stop_;  // after ending_, which it stops
  // Declared last and so destroyed first, after the destructor has already joined it.
  std::jthread thread_;
};

}  // namespace

std::expected<ModelServerReply, AiError> model_server_send(const netkit::HttpClient& client,
                                                           const quor_core::Clock& clock,
                                                           ModelServerRequest request) {
  // The cap in nanoseconds still fits in 64 bits, so this comparison cannot overflow; a longer
  // request time-out is cut to the cap.
  const auto timeout =
      std::min<std::chrono::nanoseconds>(request.timeout, kLongestModelServerTimeout);
  std::stop_source transfer;
  TransferWatch watch(request.token);
  // If the thread cannot start, no request is sent at all.
  if (auto watching = watch.start(clock, timeout, transfer); !watching) {
    return std::unexpected(
        AiError(watching.error().message(), request.provider, AiErrorKind::Failed));
  }
  auto response = client.send(request.request, transfer.get_token());
  // Joined before deadline_passed is read, so that flag is final.
  watch.finish();
  if (response) {
    return ModelServerReply{.status = response->status,
                            .body = quor_core::utf8::to_lossy(std::move(response->body))};
  }
  // Cancellation is checked before the deadline, so a job stop that also stopped the transfer is
  // reported as cancelled.
  if (request.token.stop_requested()) {
    return std::unexpected(AiError("cancelled", request.provider, AiErrorKind::Cancelled));
  }
  if (watch.deadline_passed()) {
    return std::unexpected(AiError(fmt::format("no answer within {}s", seconds_text(timeout)),
                                   request.provider, AiErrorKind::TimedOut));
  }
  // Otherwise the client's own error decides the kind.
  return std::unexpected(map_transport_error(request.provider, response.error()));
}

AiError map_transport_error(AiProviderId provider, const netkit::HttpError& error) {
  const std::string text = error.message();
  if (error.kind == netkit::HttpError::Kind::Timeout) {
    return AiError(text, provider, AiErrorKind::TimedOut);
  }
  // A refused connection is reported as NotInstalled only for Ollama; every other provider gets
  // Failed.
  if (error.connection_refused && provider == AiProviderId::Ollama) {
    return AiError(fmt::format("cannot reach the Ollama server: {}", text), provider,
                   AiErrorKind::NotInstalled);
  }
  return AiError(text, provider, AiErrorKind::Failed);
}

netkit::HttpClient model_server_client(std::size_t max_reply_bytes) {
  netkit::HttpConfig config{
      .user_agent = "Vantorium/0.1.2",
      .default_headers = {},
      .proxy = netkit::ProxyMode::direct(),
      .request_timeout = kLongestModelServerTimeout,
      .connect_timeout = std::chrono::seconds(10),
      .max_body_bytes = max_reply_bytes,
  };
  if (auto client = netkit::HttpClient::build(std::move(config))) return std::move(*client);
  // The settings above are fixed and valid; should the transport still
  // refuse them, the plain defaults (still capped) are better than no client.
  netkit::HttpConfig plain;
  // The reply cap is kept even in the fallback configuration.
  plain.max_body_bytes = max_reply_bytes;
  return netkit::HttpClient::build(std::move(plain)).value();
}

}  // namespace ai::providers
