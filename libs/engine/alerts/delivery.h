#pragma once

// Rank alerts leaving the program: one Slack message through the user's
// incoming webhook, and the same batch handed to the host for e-mail. The
// outcome is kept as the channels' last error so the page can show it.
#include <expected>
#include <span>
#include <stop_token>
#include <string>
#include <string_view>

#include "engine/alerts/raise_rank_alerts.h"
#include "engine/base/api_error.h"
#include "engine/core/alert_sender.h"
#include "storage/repos/projects.h"
#include "storage/repos/settings.h"

namespace engine {
class Engine;
}  // namespace engine

namespace engine::alerts {

// The host of Slack's incoming webhooks; the only one a webhook may name.
inline constexpr std::string_view kSlackWebhookHost = "hooks.slack.com";

// "&", "<" and ">" as Slack's entities; nothing else changes.
std::string escape_html(std::string_view text);

// The Slack text of a batch: the bold title, then one bullet line per
// alert for the first kMaxDeliveredAlerts, then how many more there are.
std::string alert_summary_text(std::string_view title, std::span<const AlertLine> alerts);

// A webhook checked and put in its normal form.
struct SlackWebhook {
  std::string url;   // "https://hooks.slack.com/services/…"
  std::string path;  // "/services/…"
};

// Accepts only https URLs on kSlackWebhookHost with a /services/ path of
// letters, digits, "-", "_" and "/", nothing else (no port other than 443,
// no user, query or fragment). The error never repeats the URL: it is a
// secret.
std::expected<SlackWebhook, ApiError> check_slack_webhook_url(std::string_view text);

// The webhook's address to post to: its own, or its path on the engine's
// Slack base address when one is configured (test servers).
std::expected<std::string, ApiError> rebase_slack_url(const Engine& engine,
                                                      const SlackWebhook& webhook);

// Posts {"text": text} to the stored webhook: one request of at most 15 s
// that follows no redirect. Reads the URL from the secret storage under
// the channels' reference.
std::expected<void, ApiError> post_slack_message(
    const Engine& engine, const storage::repos::StoredAlertChannels& channels,
    std::string_view text, std::stop_token stop = {});

// Hands the first kMaxDeliveredAlerts alerts to the host's e-mail service.
std::expected<void, ApiError> send_alert_email(const Engine& engine, std::string_view kind,
                                               std::span<const AlertLine> alerts,
                                               std::stop_token stop = {});

// Delivers `alerts` under `title`: to the engine's stand-in sender when it
// has one, else to every channel that is on, Slack first, then e-mail; the
// joined failures become the stored last error. An empty batch sends
// nothing. Runs on the caller's thread with no lock held.
std::expected<void, ApiError> send_alert_summary(const Engine& engine, std::string_view title,
                                                 std::span<const AlertLine> alerts);

// Hands a check's new alerts to the channels when the rhythm is "instant";
// a delivery failure is only logged (it is the channels' business, not the
// check's, and is kept as their last error).
void deliver_rank_alerts(const Engine& engine, const storage::repos::Project& project,
                         std::span<const RankAlertEvent> alerts);

}  // namespace engine::alerts
