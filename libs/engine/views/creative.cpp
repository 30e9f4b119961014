/*
 * Answers the creative page of one project by loading the project from its id argument, then its
 * stored creative draft, and joining both with the store's caption limits into one reply.
 */
#include "engine/views/creative.h"

#include <utility>

#include "engine/api/creative.h"
#include "engine/core/db_reads.h"
#include "engine/workflows/creative/draft.h"
#include "quor-core/try.h"

namespace engine::views {

std::expected<nlohmann::ordered_json, ApiError> get_creative(const Engine& engine,
                                                             std::string_view project_id) {
  // An invalid or unknown id returns its error before the draft is read.
  const storage::repos::Project project = TRY(load_project_arg(engine, project_id));
  workflows::creative::CreativeDraft draft =
      TRY(workflows::creative::load_creative_draft(engine, project.id));
  // The draft's fields are moved into the reply, since the draft is not used afterwards.
  return api::to_value(api::CreativeDraftReply{.project_id = project.id,
                                               .store = project.store,
                                               .captions = std::move(draft.captions),
                                               .event = std::move(draft.event),
                                               .limits = ai::tasks::creative_limits(project.store),
                                               .rationale = std::move(draft.rationale),
                                               .updated_at = std::move(draft.updated_at)});
}

}  // namespace engine::views
