/*
 * Publishes a project's optimized store listings to the App Store or Google Play as a job.
 * queue_publish runs at request time: for an agent it waits for the user's approval and stores the
 * approved listings as JSON in the Publish task. publish_job runs later and reads its listings
 * from that payload or, if the task has none, from the optimizer document, asking for approval at
 * that point. It sends the listings through the store's console client, turns the per-locale
 * results into a report, writes the published listings over the stored ones, records the outcome
 * and emits a project change, reporting progress 0/2, 1/2 and 2/2 along the way.
 */
#include "engine/workflows/publish_job.h"

#include <string>
#include <vector>

#include <fmt/format.h>
#include <fmt/ranges.h>

#include <nlohmann/json.hpp>

#include "console-apple/publish_version.h"
#include "console-apple/reads.h"
#include "console-apple/versions.h"
#include "console-google/publish.h"
#include "engine/base/console_errors.h"
#include "engine/base/db_call.h"
#include "engine/core/db_reads.h"
#include "engine/core/engine.h"
#include "engine/core/publish_approval.h"
#include "engine/jobs/enqueue.h"
#include "engine/jobs/job_ctx.h"
#include "engine/workflows/console_accounts.h"
#include "engine/workflows/optimizer/doc_edit.h"
#include "engine/workflows/optimizer/listing_json.h"
#include "engine/workflows/optimizer/publish_prep.h"
#include "engine/workflows/optimizer/publish_report.h"
#include "quor-core/json/text_source.h"
#include "quor-core/log.h"
#include "quor-core/text/utf8.h"
#include "storage/repos/listings.h"
#include "storage/sql.h"

namespace engine::workflows {
namespace {

namespace repos = storage::repos;
namespace optimizer = workflows::optimizer;
using quor_core::Listing;

std::expected<std::vector<Listing>, ApiError> document_listings(const Engine& engine,
                                                                std::int64_t project_id) {
  const auto doc = TRY(optimizer::load_optimizer_doc_locked(engine, project_id));
  return optimizer::optimizer_publish_listings(doc);
}

nlohmann::json listings_payload(const std::vector<Listing>& listings) {
  // The result is always an array, empty when there are no listings, which is the shape
  // payload_listings expects to read back.
  nlohmann::json list = nlohmann::json::array();
  for (const Listing& listing : listings) list.push_back(optimizer::listing_to_value(listing));
  return list;
}

// The approved listings, read as the optimizer document's listings are.
std::expected<std::vector<Listing>, ApiError> payload_listings(const nlohmann::json& payload) {
  // The JSON is written out to text because listing_from_value reads from a TextSource, so the
  // payload is parsed by the same code as the document.
  const std::string text = payload.dump();
  quor_core::json::TextSource source(text);
  std::vector<Listing> listings;
  const auto read = [&]() -> std::expected<void, quor_core::json::JsonError> {
    TRY(source.enter_array());
    // next_element yields false at the end of the array; each element is read in place by
    // listing_from_value.
    while (TRY(source.next_element()))
      listings.push_back(TRY(optimizer::listing_from_value(source)));
    TRY(source.leave_array());
    // finish is part of the read, so its error also fails the payload.
    return source.finish();
  };
  // Any JSON error, whatever its detail, becomes one invalid-input error, and any listings already
  // read are discarded.
  if (!read()) return std::unexpected(ApiError::invalid_input("bad publish payload"));
  return listings;
}

// The Failed case falls out of the switch to the final return, which also catches any value
// outside the enum.
optimizer::PublishAction report_action(console_apple::PublishAction action) {
  switch (action) {
    case console_apple::PublishAction::Created:
      return optimizer::PublishAction::Created;
    case console_apple::PublishAction::Updated:
      return optimizer::PublishAction::Updated;
    case console_apple::PublishAction::Unchanged:
      return optimizer::PublishAction::Unchanged;
    case console_apple::PublishAction::Failed:
      break;
  }
  return optimizer::PublishAction::Failed;
}

// Play has no failed action, so Unchanged, and any value outside the enum, map to Unchanged.
optimizer::PublishAction report_action(console_google::PlayLocaleAction action) {
  switch (action) {
    case console_google::PlayLocaleAction::Created:
      return optimizer::PublishAction::Created;
    case console_google::PlayLocaleAction::Updated:
      return optimizer::PublishAction::Updated;
    case console_google::PlayLocaleAction::Unchanged:
      break;
  }
  return optimizer::PublishAction::Unchanged;
}

std::vector<optimizer::PublishFieldChange> report_fields(
    const std::vector<quor_core::FieldChange>& fields) {
  std::vector<optimizer::PublishFieldChange> out;
  for (const auto& change : fields) out.push_back({change.field, change.before, change.after});
  return out;
}

// version is filled only by App Store publishes; Play leaves it empty.
struct Published {
  nlohmann::json report;
  std::optional<std::string> version;
};

// The payload's version when not blank (used as given), else the editable
// version's, else the next one.
std::expected<std::string, ApiError> version_to_publish(const console_apple::AscClient& client,
                                                        const std::string& app_id,
                                                        const std::optional<std::string>& given,
                                                        std::stop_token stop) {
  if (given && !quor_core::utf8::trim_white_space(*given).empty()) return *given;
  const auto versions = console_apple::list_app_store_versions(
      client, app_id, console_apple::AscPlatform::Ios, std::move(stop));
  if (!versions) return std::unexpected(map_apple_console_error(versions.error()));
  // A version that can still be edited is used before a new version string is suggested from the
  // list.
  if (const auto* editable = console_apple::find_editable_store_version(*versions))
    return editable->version_string;
  return console_apple::suggest_next_version_string(*versions);
}

std::expected<Published, ApiError> publish_to_app_store(const jobs::JobCtx& ctx,
                                                        const repos::ConsoleAccountRow& account,
                                                        const std::string& app_id,
                                                        const std::optional<std::string>& version,
                                                        const std::vector<Listing>& listings) {
  const auto client = TRY(ctx.engine().console_clients().apple(account.keychain_ref));
  // The job's stop token is passed along, so cancelling the job also cancels the version lookup.
  const std::string wanted = TRY(version_to_publish(*client, app_id, version, ctx.stop_token()));
  const auto result = console_apple::publish_app_store_version(
      *client, app_id, wanted, console_apple::AscPlatform::Ios, listings, ctx.stop_token());
  // An error from the whole call fails the job before any per-locale report is built.
  if (!result) return std::unexpected(map_apple_console_error(result.error()));

  // Collects each locale's error as "locale: error" joined by "; ", for example "de-DE: a; fr-FR:
  // b".
  std::string failed;
  optimizer::AppStorePublishReport report{
      .app_id = app_id,
      .platform = std::string(console_apple::to_text(console_apple::AscPlatform::Ios)),
      .version_id = result->version.version.id,
      .version_string = result->version.version.version_string,
      .version_action = {static_cast<optimizer::VersionAction::Kind>(result->version.action.kind),
                         result->version.action.from.value_or("")},
      .warnings = result->warnings};
  for (const console_apple::PublishChange& change : result->locales) {
    if (change.error) {
      if (!failed.empty()) failed += "; ";
      failed += change.locale + ": " + *change.error;
    }
    // Every locale goes into the report, whether or not it failed.
    report.locales.push_back({change.locale, report_action(change.action),
                              report_fields(change.fields), change.notes, change.error});
  }
  // A single failed locale turns the whole publish into an error, and the report built above is
  // neither returned nor recorded.
  if (!failed.empty()) {
    return std::unexpected(ApiError(ErrorCode::ConsoleError, "Some locales failed: " + failed));
  }
  return Published{optimizer::to_value(report), report.version_string};
}

std::expected<Published, ApiError> publish_to_play(const jobs::JobCtx& ctx,
                                                   const repos::ConsoleAccountRow& account,
                                                   const std::string& package,
                                                   const std::vector<Listing>& listings) {
  const auto google = TRY(ctx.engine().console_clients().google(account.keychain_ref));
  const auto result =
      console_google::publish_play_listing(*google.client, package, listings, std::nullopt,
                                           /*send_for_review=*/false, ctx.stop_token());
  if (!result) return std::unexpected(map_google_console_error(result.error()));
  optimizer::GooglePlayPublishReport report{.package = package,
                                            .warnings = result->warnings,
                                            .committed = result->committed,
                                            .sent_for_review = false};
  for (const auto& change : result->locales) {
    report.locales.push_back(
        {change.locale, report_action(change.action), report_fields(change.fields)});
  }
  return Published{optimizer::to_value(report), std::nullopt};
}

// Each published listing over the stored one of its locale, as read from
// the console now; one transaction.
std::expected<void, ApiError> store_published(const Engine& engine, std::int64_t project_id,
                                              const std::vector<Listing>& listings,
                                              quor_core::TimePoint now) {
  return with_db(engine.db(), [&](storage::Connection& conn) {
    // run_atomic wraps all locales, so a failed read or upsert for one locale fails the whole
    // store.
    return storage::run_atomic(conn, [&]() -> std::expected<void, storage::StorageError> {
      for (const Listing& listing : listings) {
        const auto stored = TRY(repos::get_listing(conn, project_id, listing.locale));
        // A locale with no stored listing is saved exactly as published.
        const Listing merged =
            stored ? optimizer::overlay_listing(stored->listing, listing) : listing;
        TRY(repos::upsert_listing(conn, project_id, merged, repos::ListingSource::Console, now));
      }
      return {};
    });
  });
}

// The question went away unanswered or was refused: the user was maybe not
// at the computer, so the jobs list keeps a stopped publish that says what
// the agent asked for and what became of it. Recording it is best effort:
// the agent still gets the refusal.
void record_unapproved_publish(const Engine& engine, std::int64_t project_id,
                               const std::optional<std::string>& version,
                               const PublishSummary& summary, const ApiError& refusal) {
  // Example: "An AI agent asked to publish <fields> (en-US, de-DE): <refusal message>."
  const std::string why =
      fmt::format("An AI agent asked to publish {} ({}): {}.", publish_fields_text(summary),
                  fmt::join(summary.locales, ", "), refusal.message);
  auto recorded =
      jobs::record_stopped_job(engine, jobs::task::Publish{project_id, version, std::nullopt}, why);
  // A failed record is only logged; the caller still returns the original refusal.
  if (!recorded) {
    quor_core::log::warn("engine::dispatch", "unapproved publish not recorded",
                         {{"error", recorded.error().message}});
  }
}

}  // namespace

std::expected<std::int64_t, ApiError> queue_publish(const Engine& engine,
                                                    const api::OptimizerPublish& publish,
                                                    bool from_agent, std::stop_token stop) {
  const auto project = TRY(load_project_arg(engine, publish.project_id));
  // Checked before any approval question, so the user is never asked about a project that has no
  // console account.
  TRY(require_console_account(engine, project.console_account_id));
  std::optional<nlohmann::json> approved;
  if (from_agent) {
    const auto listings = TRY(document_listings(engine, project.id));
    const PublishSummary summary =
        optimizer::build_publish_summary(project, publish.version_string, listings);
    if (auto answered = await_publish_approval(engine, summary, std::move(stop)); !answered) {
      // Only a NotApproved error is recorded as a stopped job; any other error from the wait is
      // returned without a record.
      if (answered.error().is(ErrorCode::NotApproved))
        record_unapproved_publish(engine, project.id, publish.version_string, summary,
                                  answered.error());
      return std::unexpected(std::move(answered.error()));
    }
    quor_core::log::info("engine::dispatch", "agent publish approved by the user",
                         {{"project", std::to_string(project.id)}});
    // The listings the user approved are frozen into the payload, so later edits to the document
    // do not change what gets published.
    approved = listings_payload(listings);
  } else if (const auto listings = document_listings(engine, project.id)) {
    approved = listings_payload(*listings);
  }
  // Reloaded after the possibly long approval wait. If the project was deleted in the meantime,
  // the load fails and nothing is queued.
  const auto current = TRY(load_project_arg(engine, publish.project_id));
  TRY(jobs::enqueue_job(
      engine, jobs::task::Publish{current.id, publish.version_string, std::move(approved)},
      /*manual=*/true));
  return current.id;
}

std::expected<void, ApiError> publish_job(const jobs::JobCtx& ctx, const repos::Project& project,
                                          const jobs::task::Publish& task) {
  const Engine& engine = ctx.engine();
  const auto account = TRY(require_console_account(engine, project.console_account_id));
  if (!project.store_app_id) {
    return std::unexpected(ApiError::invalid_input("this project has no app to publish to"));
  }
  std::vector<Listing> listings;
  if (task.listings) {
    // A payload means approval was already given at queue time, so no second question is asked.
    listings = TRY(payload_listings(*task.listings));
  } else {
    listings = TRY(document_listings(engine, project.id));
    // Without a payload, approval is asked from inside the job, and the job's stop token can end
    // the wait.
    TRY(await_publish_approval(
        engine, optimizer::build_publish_summary(project, task.version_string, listings),
        ctx.stop_token()));
  }
  TRY(ctx.report_progress(0, 2, "Publishing"));
  // Any store other than Apple is published through Google Play.
  const Published published =
      project.store == quor_core::Store::Apple
          ? TRY(publish_to_app_store(ctx, account, *project.store_app_id, task.version_string,
                                     listings))
          : TRY(publish_to_play(ctx, account, *project.store_app_id, listings));
  TRY(ctx.report_progress(1, 2, "Saving"));
  const quor_core::TimePoint now = engine.clock().now();
  // Reached only after the console publish succeeded; it stores the listings that were sent, not a
  // fresh read from the console.
  TRY(store_published(engine, project.id, listings, now));
  TRY(optimizer::record_publish_outcome(engine, project.id, now, published.version,
                                        published.report));
  emit_project_changed(engine, project.id);
  // The final step reports 2 of 2 with no label.
  return ctx.report_progress(2, 2, std::nullopt);
}

}  // namespace engine::workflows
