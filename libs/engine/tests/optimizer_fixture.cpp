/*
 * Helpers for optimizer tests. SetUp adds an App Store project and keeps its id as both a number
 * and a string. Other helpers seed and read the optimizer doc, read the doc's stored revision,
 * store public listings, and list which projects drained StateChanged events name.
 */
#include "libs/engine/tests/optimizer_fixture.h"

#include "engine/workflows/optimizer/doc_edit.h"
#include "storage/repos/listings.h"
#include "storage/repos/optimizer_state.h"
#include "storage/repos/projects.h"

namespace engine::testing {

namespace optimizer = workflows::optimizer;
namespace repos = storage::repos;

void OptimizerTest::SetUp() {
  project_ = add_project(quor_core::Store::Apple);
  // The string form matches the project ids that changed_projects returns.
  id_ = std::to_string(project_);
}

std::int64_t OptimizerTest::add_project(quor_core::Store store, const std::string& country) {
  auto lock = engine_->db().lock();
  // next_app_ gives each project its own store app id, "app-0" and so on, and a matching name.
  const std::string app = "app-" + std::to_string(next_app_++);
  auto project = repos::insert_project(
      **lock,
      repos::NewProject(store, repos::ProjectKind::Mine, "App " + app, country)
          .with_store_app_id(app),
      clock_->now());
  EXPECT_TRUE(project.has_value());
  return project->id;
}

void OptimizerTest::seed(std::int64_t project, const optimizer::OptimizerDoc& doc) {
  const auto saved = optimizer::change_optimizer_doc(
      *engine_, project, [&](optimizer::OptimizerDoc& stored) -> std::expected<void, ApiError> {
        // The callback replaces the whole stored doc with the given one.
        stored = doc;
        return {};
      });
  ASSERT_TRUE(saved) << saved.error().message;
  // The seed's own events are drained, so later changed_projects calls see only what the test
  // causes.
  drain_events();
}

optimizer::OptimizerDoc OptimizerTest::stored_doc(std::int64_t project) {
  auto doc = optimizer::load_optimizer_doc_locked(*engine_, project);
  EXPECT_TRUE(doc) << doc.error().message;
  // On error, the failure is recorded and an empty doc is returned.
  return doc.value_or(optimizer::OptimizerDoc{});
}

std::uint64_t OptimizerTest::revision(std::int64_t project) {
  auto lock = engine_->db().lock();
  const auto row = repos::get_optimizer_state(**lock, project);
  EXPECT_TRUE(row.has_value());
  // The row is an expected holding an optional; this returns 0 when the read fails or the project
  // has no optimizer state.
  return row && *row ? (*row)->revision : 0;
}

void OptimizerTest::store_listing(std::int64_t project, const quor_core::Listing& listing) {
  auto lock = engine_->db().lock();
  ASSERT_TRUE(
      repos::upsert_listing(**lock, project, listing, repos::ListingSource::Public, clock_->now()));
}

std::vector<std::string> OptimizerTest::changed_projects() {
  std::vector<std::string> named;
  for (const EngineEvent& event : drain_events()) {
    const auto* changed = std::get_if<StateChanged>(&event);
    if (!changed) continue;
    const auto ids = changed->project_ids.value_or(std::vector<std::string>{});
    // One entry per StateChanged, in order: the single project id, or "?" when the event names
    // none or several.
    named.push_back(ids.size() == 1 ? ids[0] : "?");
  }
  return named;
}

optimizer::LocaleDraft locale_draft(const std::string& locale, optimizer::LocaleStatus status) {
  // The market is always "fr", and the draft's listing uses the same locale as the draft.
  optimizer::LocaleDraft draft{.locale = locale, .market = "fr"};
  draft.listing.locale = locale;
  draft.status = status;
  return draft;
}

}  // namespace engine::testing
