#pragma once

// One report file ("segment") of an analytics report instance, fetched from
// the address App Store Connect gives for it, without the token, and read
// line by line as it is unpacked: a segment that unpacks to hundreds of
// megabytes never stands whole in memory.
#include <cstddef>
#include <expected>
#include <functional>
#include <stop_token>
#include <string>
#include <string_view>

#include "console-apple/client.h"
#include "console-apple/error.h"
#include "console-apple/report_table.h"

namespace console_apple {

// Hands each line of a segment's text to `line`, without its "\n": gzip
// data (it starts with 1F 8B; every member of it, as gzip itself reads
// them; zero bytes after the last are padding) unpacked piece by piece,
// else the bytes themselves. A line past kMaxReportLineBytes is handed on
// cut to one byte more, which the fold passes over. Lines must be UTF-8.
// Unpacked text past `max_unpacked` bytes fails rather than being cut
// short, which would count a report half read as whole; lines handed on
// before a failure are the caller's to drop. Failures are
// UnexpectedResponse "cannot unpack report segment: {}" or "report segment
// is not UTF-8".
std::expected<void, AppleConsoleError> read_report_segment(
    std::string_view bytes, std::size_t max_unpacked,
    const std::function<void(std::string_view line)>& line);

// GETs `url` on the download client (at most 3 redirects, no token) and
// reads it into `fold` within the client's limits. Only https is fetched,
// or http on a loopback address, and never with a user name or password in
// the URL (RefusingCredentials with its host; InvalidInput "bad segment
// url: {}" when it does not parse). A failed status is ApiStatus "report
// segment download failed"; a body past max_segment_bytes
// UnexpectedResponse "report segment is too large".
std::expected<void, AppleConsoleError> download_report_segment(const AscClient& client,
                                                               const std::string& url,
                                                               ReportFold& fold,
                                                               std::stop_token stop = {});

}  // namespace console_apple
