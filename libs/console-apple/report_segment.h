#pragma once

// One report file ("segment") of an analytics report instance, fetched from
// the address App Store Connect gives for it, without the token.
#include <cstddef>
#include <expected>
#include <stop_token>
#include <string>
#include <string_view>

#include "console-apple/client.h"
#include "console-apple/error.h"

namespace console_apple {

// The text of a segment: gzip data (it starts with 1F 8B) unpacked, else
// the bytes themselves; UTF-8 either way. Unpacked text past `max_unpacked`
// bytes fails rather than being cut short, which would count a report half
// read as whole. Failures are UnexpectedResponse "cannot unpack report
// segment: {}" or "report segment is not UTF-8".
std::expected<std::string, AppleConsoleError> unpack_report_segment(std::string bytes,
                                                                    std::size_t max_unpacked);

// GETs `url` on the download client (at most 3 redirects, no token) and
// unpacks it within the client's limits. Only https is fetched, or http on
// a loopback address, and never with a user name or password in the URL
// (RefusingCredentials with its host; InvalidInput "bad segment url: {}"
// when it does not parse). A failed status is ApiStatus "report segment
// download failed"; a body past max_segment_bytes UnexpectedResponse
// "report segment is too large".
std::expected<std::string, AppleConsoleError> download_report_segment(const AscClient& client,
                                                                      const std::string& url,
                                                                      std::stop_token stop = {});

}  // namespace console_apple
