/*
 * Carries out the user's alert actions against the database and the secret storage. Marking read
 * and clearing work on the current list, which is every rank alert collected since the stored
 * clear time. Saving channels keeps a Slack webhook URL only in the secret storage, under a fresh
 * prefixed reference. The database row holds that reference and a short hint, and the old secret
 * is removed once the new row is written. Testing a channel reads the stored channels and hands
 * the message to the delivery functions.
 */
#include "engine/alerts/actions.h"

#include "engine/alerts/delivery.h"
#include "engine/base/args.h"
#include "engine/base/db_call.h"
#include "engine/base/prefixed_id.h"
#include "engine/base/secret_storage.h"
#include "engine/core/alert_email.h"
#include "quor-core/log.h"
#include "quor-core/text/utf8.h"
#include "quor-core/try.h"
#include "storage/repos/rank_alerts.h"
#include "storage/repos/settings.h"

namespace engine::alerts {
namespace {

namespace repos = storage::repos;

// Prefix of the secret-storage reference under which each saved webhook URL is kept.
constexpr std::string_view kSlackRefPrefix = "alerts.slack";
// How many trailing characters of the webhook path the hint shows.
constexpr std::size_t kHintChars = 4;

// The ids of the current list (since the last clear).
std::expected<std::vector<std::int64_t>, storage::StorageError> current_alert_ids(
    storage::Connection& conn) {
  // Alerts are collected from the stored clear time on; their text ids go through parse_alert_ids,
  // and any read or parse failure fails the whole call.
  const auto cleared_at = TRY(repos::read_setting_time(conn, repos::kAlertsClearedAtKey));
  const auto alerts = TRY(repos::collect_rank_alerts(conn, cleared_at));
  std::vector<std::string> texts;
  texts.reserve(alerts.size());
  for (const repos::RankAlert& alert : alerts) texts.push_back(alert.id);
  return parse_alert_ids(texts);
}

// Reading the ids and marking them run in one with_db call on the same connection.
std::expected<void, ApiError> mark_current_alerts_read(const Engine& engine,
                                                       quor_core::TimePoint now) {
  return with_db(engine.db(),
                 [&](storage::Connection& conn) -> std::expected<void, storage::StorageError> {
                   const auto ids = TRY(current_alert_ids(conn));
                   return repos::mark_rank_alerts_seen(conn, ids, now);
                 });
}

// What the page shows of a webhook: its host and the path's last characters.
std::string webhook_hint(const SlackWebhook& webhook) {
  // A path shorter than kHintChars is shown whole; the min keeps the subtraction from going below
  // zero. For "/services/T1/B2/xyz9876" the hint is "hooks.slack.com/…9876".
  const std::string& path = webhook.path;
  return std::string(kSlackWebhookHost) + "/…" +
         path.substr(path.size() - std::min(path.size(), kHintChars));
}

}  // namespace

// The time is taken once, so every alert marked by this call gets the same seen time.
std::expected<void, ApiError> mark_alerts_read(const Engine& engine,
                                               const std::optional<std::vector<std::string>>& ids) {
  const quor_core::TimePoint now = engine.clock().now();
  if (!ids) return mark_current_alerts_read(engine, now);
  std::vector<std::int64_t> parsed;
  parsed.reserve(ids->size());
  // TRY returns at the first id that does not parse, before the database is touched, so a bad id
  // leaves every alert unmarked.
  for (const std::string& text : *ids) parsed.push_back(TRY(parse_id_arg("alert", text)));
  return with_db(engine.db(), [&](storage::Connection& conn) {
    return repos::mark_rank_alerts_seen(conn, parsed, now);
  });
}

// Alerts are marked read before the clear time moves, so the alerts leaving the list are already
// seen; if marking fails the clear time stays where it was.
std::expected<void, ApiError> clear_alerts(const Engine& engine) {
  const quor_core::TimePoint now = engine.clock().now();
  TRY(mark_current_alerts_read(engine, now));
  return with_db(engine.db(), [&](storage::Connection& conn) {
    // The clear time becomes `now`, so the current list starts empty from here.
    return repos::write_setting_time(conn, repos::kAlertsClearedAtKey, now, now);
  });
}

std::expected<void, ApiError> save_alert_channels(const Engine& engine,
                                                  const std::optional<std::string>& slack_webhook,
                                                  bool email, quor_core::AlertDigest digest) {
  // The stored row supplies the Slack reference and hint to keep when no webhook is given, and
  // names the old secret to remove after the write.
  const auto stored = TRY(from_storage(repos::read_alert_channels(engine.db())));
  // E-mail needs an account address on the host; the check runs before any secret is written, and
  // a blank address counts as none.
  if (email) {
    const auto address = engine.host().account_email();
    if (!address || quor_core::utf8::trim_white_space(*address).empty()) {
      return std::unexpected(ApiError::invalid_input(
          "There is no e-mail address to send alerts to yet. Use Slack, or leave e-mail alerts "
          "off."));
    }
  }
  // last_error is reset, so each save clears the previous delivery error.
  repos::StoredAlertChannels next{.slack_ref = stored.slack_ref,
                                  .slack_hint = stored.slack_hint,
                                  .email = email,
                                  .digest = digest,
                                  .last_error = std::nullopt};
  if (slack_webhook) {
    if (quor_core::utf8::trim_white_space(*slack_webhook).empty()) {
      next.slack_ref.reset();
      next.slack_hint.reset();
    } else {
      // The text must pass the webhook check; its error never repeats the URL.
      const SlackWebhook webhook = TRY(check_slack_webhook_url(*slack_webhook));
      // Each save of a webhook gets a new reference, so the old secret stays untouched until the
      // new row is written.
      std::string ref = new_prefixed_id(kSlackRefPrefix);
      // The secret is written before the row, so a saved row never names a reference that was not
      // stored.
      if (auto kept = engine.secrets().set(ref, webhook.url); !kept) {
        return std::unexpected(secret_storage_error(kept.error()));
      }
      next.slack_ref = std::move(ref);
      next.slack_hint = webhook_hint(webhook);
    }
  }
  TRY(from_storage(repos::write_alert_channels(engine.db(), engine.clock(), next)));
  // Runs when the webhook was replaced or removed; a failed removal is only logged, since the new
  // channels are already saved.
  if (stored.slack_ref && stored.slack_ref != next.slack_ref) {
    if (auto removed = engine.secrets().remove(*stored.slack_ref); !removed) {
      quor_core::log::warn("engine::workflows::delivery",
                           "cannot delete the old Slack webhook from the keychain",
                           {{"error", secret_storage_error(removed.error()).message}});
    }
  }
  return {};
}

std::expected<void, ApiError> test_alert_channel(const Engine& engine, api::AlertChannelId channel,
                                                 std::stop_token stop) {
  const auto channels = TRY(from_storage(repos::read_alert_channels(engine.db())));
  if (channel == api::AlertChannelId::Slack) {
    // Posts the fixed test text through the stored webhook; with none stored this fails with "Add
    // a Slack webhook first."
    return post_slack_message(engine, channels, kSlackTestText, std::move(stop));
  }
  if (!channels.email) {
    return std::unexpected(ApiError::invalid_input("Turn on email alerts first."));
  }
  // The test e-mail goes out with the test kind and no alert lines.
  return send_alert_email(engine, kTestEmailKind, {}, std::move(stop));
}

}  // namespace engine::alerts
