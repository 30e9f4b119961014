/*
 * Thin front for CurlTransport. build creates the transport once and holds it through a shared
 * pointer, so every copy of a client sends through the same transport. prepare and send just
 * forward to it.
 */
#include "netkit/http_client.h"

#include <utility>

#include "netkit/curl_transport.h"
#include "quor-core/try.h"

namespace netkit {

HttpClient::HttpClient(std::shared_ptr<const CurlTransport> transport)
    : transport_(std::move(transport)) {}

std::expected<HttpClient, HttpError> HttpClient::build(HttpConfig config) {
  // The unique_ptr that create returns becomes the shared pointer all copies of this client hold.
  return HttpClient(TRY(CurlTransport::create(std::move(config))));
}

std::expected<PreparedRequest, HttpError> HttpClient::prepare(const HttpRequest& request) const {
  return transport_->prepare(request);
}

std::expected<HttpResponse, HttpError> HttpClient::send(const PreparedRequest& request,
                                                        std::stop_token stop) const {
  return transport_->perform(request, std::move(stop));
}

std::expected<HttpResponse, HttpError> HttpClient::send(const HttpRequest& request,
                                                        std::stop_token stop) const {
  // Each call prepares anew, so a request sent many times is cheaper through the PreparedRequest
  // overload.
  return send(TRY(prepare(request)), std::move(stop));
}

}  // namespace netkit
