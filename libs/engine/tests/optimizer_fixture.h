#pragma once

// An engine with projects whose optimizer documents a test seeds, reads
// back and counts the saves of.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/workflows/optimizer/optimizer_doc.h"
#include "libs/engine/tests/engine_fixture.h"
#include "quor-core/metrics/listing.h"
#include "quor-core/vocab.h"

namespace engine::testing {

class OptimizerTest : public EngineTest {
 protected:
  // Adds the App Store project `project_`.
  void SetUp() override;

  // A new project of the store with the app "app-<n>" and the main market
  // `country`.
  std::int64_t add_project(quor_core::Store store, const std::string& country = "us");

  // Stores `doc` as the project's document and forgets the events of the
  // save.
  void seed(std::int64_t project, const workflows::optimizer::OptimizerDoc& doc);
  workflows::optimizer::OptimizerDoc stored_doc(std::int64_t project);
  // The stored revision; 0 without a stored document.
  std::uint64_t revision(std::int64_t project);

  // A live listing of the project, as read from the store.
  void store_listing(std::int64_t project, const quor_core::Listing& listing);

  // The StateChanged events since the last drain, each as the text of its
  // one project id ("?" for none or several).
  std::vector<std::string> changed_projects();

  int next_app_ = 1;
  std::int64_t project_ = 0;
  std::string id_;  // project_ as text
};

// A draft of the locale in `status`: test market "fr", no texts, no
// candidates.
workflows::optimizer::LocaleDraft locale_draft(const std::string& locale,
                                               workflows::optimizer::LocaleStatus status);

}  // namespace engine::testing
