#include "engine/alerts/delivery.h"

#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <optional>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/alerts/raise_rank_alerts.h"
#include "engine/base/secret_storage.h"
#include "engine/core/alert_email.h"
#include "engine/core/engine.h"
#include "netkit/http_client.h"
#include "netkit/status_text.h"
#include "netkit/url.h"
#include "quor-core/log.h"
#include "quor-core/text/ascii.h"
#include "quor-core/text/utf8.h"
#include "quor-core/try.h"

namespace engine::alerts {
namespace {

namespace repos = storage::repos;

// The longest trimmed webhook text accepted.
constexpr std::size_t kMaxWebhookBytes = 512;
constexpr std::string_view kServicesPath = "/services/";
// The whole Slack request, including waiting for the reply, is limited to this.
constexpr auto kSlackTimeout = std::chrono::seconds(15);
// A Slack error body longer than this is no message for a person.
constexpr std::size_t kMaxSlackReasonBytes = 79;
// A reply sharing this many bytes in a row with the webhook's secret is
// taken to quote it.
constexpr std::size_t kSecretRun = 8;

ApiError not_a_webhook() {
  return ApiError::invalid_input(fmt::format(
      "That isn't a Slack incoming-webhook URL (https://{}/services/…).", kSlackWebhookHost));
}

// Letters, digits, "-", "_" and "/" only, so a percent escape, a dot or any other byte in the path
// fails the check.
bool is_webhook_path_char(char c) {
  return quor_core::is_ascii_alnum(c) || c == '-' || c == '_' || c == '/';
}

// Whether `text` holds any run of `kSecretRun` bytes of `secret` (the
// whole secret when it is shorter): a reply that echoes part of the secret
// would show and store that part.
bool quotes_part_of(std::string_view text, std::string_view secret) {
  // Every window of kSecretRun bytes is tried; a 10-byte secret "abcdefghij" gives the three
  // windows "abcdefgh", "bcdefghi" and "cdefghij".
  if (secret.empty()) return false;
  if (secret.size() < kSecretRun) return text.find(secret) != std::string_view::npos;
  for (std::size_t at = 0; at + kSecretRun <= secret.size(); ++at) {
    if (text.find(secret.substr(at, kSecretRun)) != std::string_view::npos) return true;
  }
  return false;
}

// Slack's reason is shown and stored; one that quotes any part of the
// webhook's secret (its last path segment) is left out.
ApiError slack_status_error(std::uint16_t status, std::string_view body,
                            const SlackWebhook& webhook) {
  // These statuses get a fixed message and the body is ignored.
  if (status == 403 || status == 404 || status == 410) {
    return ApiError(ErrorCode::DeliveryFailed,
                    "Slack rejected the webhook (it may have been revoked). Create a new one.");
  }
  const std::string_view reason = quor_core::utf8::trim_white_space(body);
  // The secret is the path after its last "/": for "/services/T1/B2/abcdefghij" it is
  // "abcdefghij".
  const std::string_view secret =
      std::string_view(webhook.path).substr(webhook.path.find_last_of('/') + 1);
  // The reason is shown only when it is non-empty, at most kMaxSlackReasonBytes long and quotes no
  // part of the secret; otherwise only the status text is given.
  if (!reason.empty() && reason.size() <= kMaxSlackReasonBytes && !quotes_part_of(reason, secret)) {
    return ApiError(ErrorCode::DeliveryFailed,
                    fmt::format("Slack answered {}: {}", netkit::status_text(status), reason));
  }
  return ApiError(ErrorCode::DeliveryFailed,
                  fmt::format("Slack answered {}", netkit::status_text(status)));
}

}  // namespace

// One pass per character, so an existing entity is escaped again: "&lt;" becomes "&amp;lt;".
std::string escape_html(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

std::string alert_summary_text(std::string_view title, std::span<const AlertLine> alerts) {
  // The title and each alert line are escaped; the closing "more" line holds only a count and
  // fixed text.
  std::string text = "*" + escape_html(title) + "*";
  // Each line reads "project · phrase (COUNTRY): from → to", with the country upper-cased and both
  // ranks given by rank_text.
  for (const AlertLine& alert : alerts.first(std::min(alerts.size(), kMaxDeliveredAlerts))) {
    text += "\n• ";
    text += escape_html(fmt::format("{} · {} ({}): {} → {}", alert.project, alert.phrase,
                                    quor_core::ascii_upper(alert.country), rank_text(alert.from),
                                    rank_text(alert.to)));
  }
  // With more alerts than the cap, the last line counts the alerts left out.
  if (alerts.size() > kMaxDeliveredAlerts) {
    text += fmt::format("\n…and {} more in Vantorium", alerts.size() - kMaxDeliveredAlerts);
  }
  return text;
}

std::expected<SlackWebhook, ApiError> check_slack_webhook_url(std::string_view text) {
  const std::string_view trimmed = quor_core::utf8::trim_white_space(text);
  // The length is checked on the trimmed text, before any parsing.
  if (trimmed.size() > kMaxWebhookBytes) return std::unexpected(not_a_webhook());
  // A "?" or "#" starts a query or a fragment even when nothing follows it.
  if (trimmed.find_first_of("?#") != std::string_view::npos) {
    return std::unexpected(not_a_webhook());
  }
  const auto url = netkit::parse_url(trimmed);
  if (!url || url->scheme != "https" || url->userinfo ||
      quor_core::ascii_lower(url->host) != kSlackWebhookHost || (url->port && *url->port != 443)) {
    return std::unexpected(not_a_webhook());
  }
  const std::string& path = url->path;
  // The path must begin with "/services/" and have something after it, so "/services/" alone is
  // refused.
  if (!path.starts_with(kServicesPath) || path.size() <= kServicesPath.size() ||
      !std::ranges::all_of(path, is_webhook_path_char)) {
    return std::unexpected(not_a_webhook());
  }
  return SlackWebhook{.url = fmt::format("https://{}{}", kSlackWebhookHost, path), .path = path};
}

std::expected<std::string, ApiError> rebase_slack_url(const Engine& engine,
                                                      const SlackWebhook& webhook) {
  const auto& base_text = engine.config().slack_base_url;
  // With no override configured, the webhook's own URL is used.
  if (!base_text) return webhook.url;
  const auto base = netkit::parse_url(*base_text);
  if (!base) return std::unexpected(ApiError(ErrorCode::Internal, "bad slack override"));
  // Only the base's scheme, host and port are kept; the webhook's path replaces any path the base
  // has.
  std::string origin = base->scheme + "://" + base->host;
  if (base->port) origin += fmt::format(":{}", *base->port);
  return origin + webhook.path;
}

std::expected<void, ApiError> post_slack_message(const Engine& engine,
                                                 const repos::StoredAlertChannels& channels,
                                                 std::string_view text, std::stop_token stop) {
  if (!channels.slack_ref) {
    return std::unexpected(ApiError::invalid_input("Add a Slack webhook first."));
  }
  // The lookup has three outcomes: a storage error, no value under the reference, or the URL.
  const auto stored = engine.secrets().get(*channels.slack_ref);
  if (!stored) return std::unexpected(secret_storage_error(stored.error()));
  if (!*stored) {
    return std::unexpected(ApiError::invalid_input(
        "The Slack webhook is missing from the system keyring. Add it again."));
  }
  // The stored URL is checked again, so a stored value that is not a webhook is refused before any
  // request.
  const SlackWebhook webhook = TRY(check_slack_webhook_url(**stored));
  const std::string url = TRY(rebase_slack_url(engine, webhook));

  // A client of its own: the store pacing and proxy are not Slack's business.
  netkit::HttpConfig config;
  config.request_timeout = kSlackTimeout;
  config.max_body_bytes = netkit::kMaxReplyBytes;
  auto client = netkit::HttpClient::build(std::move(config));
  if (!client) {
    return std::unexpected(
        ApiError(ErrorCode::Internal, "http client: " + client.error().message()));
  }
  netkit::HttpRequest request(url);
  request.method = netkit::HttpMethod::Post;
  request.headers.emplace_back("Content-Type", "application/json");
  // The JSON library escapes the text, so any message is sent as one valid JSON string.
  request.body = nlohmann::json{{"text", text}}.dump();
  // The webhook is a secret: a redirect must not carry the post elsewhere.
  request.max_redirects = 0;
  const auto response = client->send(request, std::move(stop));
  if (!response) {
    // A stop request ends as "cancelled"; every other transport failure gets the same connection
    // message.
    if (response.error().kind == netkit::HttpError::Kind::Cancelled) {
      return std::unexpected(ApiError(ErrorCode::Cancelled, "stopped"));
    }
    return std::unexpected(
        ApiError(ErrorCode::NetworkError, "Could not reach Slack. Check your connection."));
  }
  // Any success status counts as delivered; the body is not read.
  if (response->is_success()) return {};
  return std::unexpected(slack_status_error(response->status, response->body, webhook));
}

std::expected<void, ApiError> send_alert_email(const Engine& engine, std::string_view kind,
                                               std::span<const AlertLine> alerts,
                                               std::stop_token stop) {
  // Only the first kMaxDeliveredAlerts alerts are copied into the host's request.
  const auto first = alerts.first(std::min(alerts.size(), kMaxDeliveredAlerts));
  const AlertEmailRequest request{.kind = std::string(kind),
                                  .alerts = std::vector<AlertLine>(first.begin(), first.end())};
  return engine.host().send_alert_email(request, std::move(stop));
}

namespace {

std::expected<void, ApiError> send_to_channels(const Engine& engine, std::string_view title,
                                               std::span<const AlertLine> alerts) {
  // The channels are read before the empty-batch check, so a read failure is returned even for an
  // empty batch.
  const auto channels = TRY(from_storage(repos::read_alert_channels(engine.db())));
  if (alerts.empty()) return {};
  if (!channels.slack_ref && !channels.email) return {};

  std::vector<std::string> failures;
  // Slack and e-mail are each tried; a Slack failure does not stop the e-mail.
  if (channels.slack_ref) {
    if (auto posted = post_slack_message(engine, channels, alert_summary_text(title, alerts));
        !posted) {
      failures.push_back("Slack: " + posted.error().message);
    }
  }
  if (channels.email) {
    if (auto mailed = send_alert_email(engine, kAlertEmailKind, alerts); !mailed) {
      failures.push_back("Email: " + mailed.error().message);
    }
  }
  std::optional<std::string> joined;
  for (const std::string& failure : failures) {
    // Failures join with " · ", for example "Slack: … · Email: …"; with none, joined stays empty.
    joined = joined ? *joined + " · " + failure : failure;
  }
  // Recorded after every attempt, so a clean delivery clears the last error; a failed record is
  // returned in place of the delivery outcome.
  TRY(from_storage(repos::record_alert_delivery(engine.db(), engine.clock(), channels, joined)));
  if (joined) return std::unexpected(ApiError(ErrorCode::DeliveryFailed, *joined));
  return {};
}

}  // namespace

std::expected<void, ApiError> send_alert_summary(const Engine& engine, std::string_view title,
                                                 std::span<const AlertLine> alerts) {
  // A sender set on the engine takes the whole batch, and no channel state is read or recorded
  // here.
  if (AlertSender* stand_in = engine.alert_sender()) {
    return stand_in->send_alert_summary(title, alerts);
  }
  return send_to_channels(engine, title, alerts);
}

void deliver_rank_alerts(const Engine& engine, const repos::Project& project,
                         std::span<const RankAlertEvent> alerts) {
  if (alerts.empty()) return;
  const auto channels = repos::read_alert_channels(engine.db());
  // A failed channel read, or a digest other than instant, sends nothing and logs nothing.
  if (!channels || channels->digest != quor_core::AlertDigest::Instant) return;
  std::vector<AlertLine> lines;
  for (const RankAlertEvent& alert : alerts) {
    // The lines keep the events' order, and each one carries the project's name.
    lines.push_back({project.name, alert.phrase, alert.market, alert.from, alert.to});
  }
  const auto sent = send_alert_summary(engine, kInstantAlertsTitle, lines);
  // A failed delivery is only logged; the caller gets no result.
  if (!sent) {
    quor_core::log::warn("engine::workflows::delivery", "rank alert delivery failed",
                         {{"error", sent.error().message}});
  }
}

}  // namespace engine::alerts
