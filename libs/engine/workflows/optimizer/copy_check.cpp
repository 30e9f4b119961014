/*
 * Builds the CopyCheck callback for a copy answer. The callback owns copies of the requested
 * fields, the first four targets and the store, and on each call it analyzes the draft's text for
 * every field and gathers the resulting warnings.
 */
#include "engine/workflows/optimizer/copy_check.h"

#include <utility>

namespace engine::workflows::optimizer {
namespace {

constexpr std::size_t kCheckedTargets = 4;

const std::string& copy_draft_text(const ai::tasks::CopyDraft& draft, CopyField field) {
  return field == CopyField::PromotionalText ? draft.promotional_text : draft.description;
}

}  // namespace

ai::tasks::CopyCheck copy_field_problems(std::vector<CopyField> fields,
                                         std::span<const std::string> targets,
                                         quor_core::Store store) {
  // The lambda captures by value, so it stays valid after the caller's span and vector are gone.
  return [fields = std::move(fields),
          targets = ai::tasks::clone_first_strings(targets, kCheckedTargets),
          store](const ai::tasks::CopyDraft& draft) {
    std::vector<std::string> problems;
    for (const CopyField field : fields) {
      CopyAnalysis analysis =
          analyze_copy_field(store, field, copy_draft_text(draft, field), targets);
      for (std::string& warning : analysis.warnings) {
        // The filter works by message suffix, so it depends on the exact wording of the empty-text
        // warning in analyze_copy_field.
        if (!warning.ends_with("is empty")) problems.push_back(std::move(warning));
      }
    }
    return problems;
  };
}

}  // namespace engine::workflows::optimizer
