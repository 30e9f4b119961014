/*
 * Decodes the planner's historical-metrics reply through field descriptors that the generic JSON
 * reader walks, and maps error statuses to typed errors. Search counts use their own reader, which
 * takes a JSON integer or a decimal text. Strings go through a strict digit check before
 * conversion, and every failure carries a fixed message. For error replies, the detail comes from
 * Google's error.message when present, else from the raw text, and is excerpted either way.
 */
#include "popularity/google_ads/planner_reply.h"

#include <charconv>
#include <limits>

#include <nlohmann/json.hpp>

#include "popularity/http/reply_text.h"

namespace popularity::google_ads {
namespace {

namespace json = quor_core::json;

// The reader's message for a value that is neither an integer nor a text.
constexpr std::string_view kNotANum = "data did not match any variant of untagged enum Num";

// A text of an optional sign and decimal digits, with the messages of the
// standard integer parser of the platform's own client libraries.
std::expected<std::int64_t, std::string> parse_num_text(std::string_view text) {
  // An empty text is rejected first, so front() below is safe.
  if (text.empty()) return std::unexpected("cannot parse integer from empty string");
  const bool negative = text.front() == '-';
  std::string_view digits = text;
  if (text.front() == '+' || text.front() == '-') digits.remove_prefix(1);
  // A lone sign, such as "+" or "-", counts as a bad digit rather than as zero.
  if (digits.empty()) return std::unexpected("invalid digit found in string");
  for (const char c : digits) {
    // Every byte is checked here, so from_chars below can only fail by overflow. Leading zeros are
    // fine: "007" gives 7.
    if (c < '0' || c > '9') return std::unexpected("invalid digit found in string");
  }
  std::int64_t value = 0;
  // from_chars for integers takes a '-' but not a '+', so "+42" is rebuilt as "42" and "-42" keeps
  // its sign.
  const std::string signed_text = negative ? "-" + std::string(digits) : std::string(digits);
  const auto [end, error] =
      std::from_chars(signed_text.data(), signed_text.data() + signed_text.size(), value);
  // "-9223372036854775809" reports too small; one past the maximum reports too large.
  if (error == std::errc::result_out_of_range) {
    return std::unexpected(negative ? "number too small to fit in target type"
                                    : "number too large to fit in target type");
  }
  return value;
}

std::expected<std::int64_t, json::JsonError> read_num(json::Source& source) {
  const json::Kind kind = TRY(source.peek());
  if (kind != json::Kind::kNumber && kind != json::Kind::kString) {
    // Arrays and objects are skipped whole, and booleans or nulls are taken as scalars, so the
    // source has moved past the bad value when the error is made.
    if (kind == json::Kind::kArray || kind == json::Kind::kObject)
      TRY(source.skip_value());
    else
      TRY(source.take_scalar());
    return std::unexpected(source.error(std::string(kNotANum)));
  }
  const json::Scalar scalar = TRY(source.take_scalar());
  if (kind == json::Kind::kString) {
    auto parsed = parse_num_text(scalar.text);
    if (!parsed) return std::unexpected(source.error(std::move(parsed).error()));
    return *parsed;
  }
  if (scalar.number == json::NumberKind::kI64) return scalar.i;
  // An unsigned reading is accepted only up to the int64 maximum. Larger unsigned values and any
  // other number kind, such as a fraction, fail with the same message as a wrong type.
  if (scalar.number == json::NumberKind::kU64 &&
      scalar.u <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
    return static_cast<std::int64_t>(scalar.u);
  }
  return std::unexpected(source.error(std::string(kNotANum)));
}

std::expected<std::optional<std::int64_t>, json::JsonError> read_optional_num(
    json::Source& source) {
  // A JSON null becomes none. A missing key is handled by the field's kOptional presence and never
  // reaches this reader.
  if (TRY(source.peek()) == json::Kind::kNull) {
    TRY(source.take_scalar());
    return std::nullopt;
  }
  return TRY(read_num(source));
}

}  // namespace

const json::RecordDescriptor& json_record(json::Tag<KeywordMetrics>) {
  // avgMonthlySearches takes the custom reader and may be absent. competition uses the default
  // reading for an optional string.
  static constexpr json::Field kFields[] = {
      json::field<&KeywordMetrics::avg_monthly_searches, &read_optional_num>(
          "avgMonthlySearches", json::Presence::kOptional),
      json::field<&KeywordMetrics::competition>("competition"),
  };
  static constexpr json::RecordDescriptor kRecord{"struct KeywordMetrics", kFields};
  return kRecord;
}

const json::RecordDescriptor& json_record(json::Tag<HistoricalMetricsResult>) {
  // closeVariants is kDefaulted, so a result without it decodes with an empty list; text and
  // keywordMetrics use the default presence.
  static constexpr json::Field kFields[] = {
      json::field<&HistoricalMetricsResult::text>("text"),
      json::field<&HistoricalMetricsResult::close_variants>("closeVariants",
                                                            json::Presence::kDefaulted),
      json::field<&HistoricalMetricsResult::keyword_metrics>("keywordMetrics"),
  };
  static constexpr json::RecordDescriptor kRecord{"struct HistoricalMetricsResult", kFields};
  return kRecord;
}

const json::RecordDescriptor& json_record(json::Tag<HistoricalMetricsResponse>) {
  // results is kDefaulted, so a 2xx body of "{}" decodes as a reply with no results rather than as
  // an error.
  static constexpr json::Field kFields[] = {
      json::field<&HistoricalMetricsResponse::results>("results", json::Presence::kDefaulted),
  };
  static constexpr json::RecordDescriptor kRecord{"struct HistoricalMetricsResponse", kFields};
  return kRecord;
}

std::expected<HistoricalMetricsResponse, PopularityError> read_planner_reply(
    std::uint16_t status, std::string_view text) {
  // Any 2xx status decodes the body; a decode failure becomes UnexpectedResponse with the reader's
  // message behind a fixed prefix.
  if (status >= 200 && status <= 299) {
    auto response = json::read_text<HistoricalMetricsResponse>(text);
    if (!response) {
      return std::unexpected(PopularityError::UnexpectedResponse{"Google Ads response: " +
                                                                 response.error().message()});
    }
    return *std::move(response);
  }
  if (status == 401) {
    return std::unexpected(PopularityError::AuthFailed{"Google Ads rejected the credentials: " +
                                                       google_error_detail(text)});
  }
  if (status == 403) {
    return std::unexpected(PopularityError::Forbidden{
        "Google Ads denied access (check developer token approval and customer access): " +
        google_error_detail(text)});
  }
  // Every other status, 1xx and 3xx included, becomes Upstream with the status kept, for example
  // 429 or 500.
  return std::unexpected(PopularityError::Upstream{status, google_error_detail(text)});
}

std::string google_error_detail(std::string_view text) {
  // Only a top-level object whose "error" is an object holding a string "message" gives that
  // message. {"error":{"message":"Quota exceeded"}} yields "Quota exceeded".
  const auto parsed = json::read_text<nlohmann::json>(text);
  if (parsed && parsed->is_object()) {
    const auto error = parsed->find("error");
    if (error != parsed->end() && error->is_object()) {
      const auto message = error->find("message");
      if (message != error->end() && message->is_string()) {
        return http::body_excerpt(message->get_ref<const std::string&>());
      }
    }
  }
  // Non-JSON bodies, such as an HTML page, fall back to the excerpt of the whole trimmed text.
  return http::body_excerpt(text);
}

}  // namespace popularity::google_ads
