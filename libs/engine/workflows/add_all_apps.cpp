/*
 * Runs as a job over one store's console apps. Apps already tracked are dropped, and an own-app
 * project is created for each remaining one, with a progress report before each app and a final
 * total/total step with no name. A failed listing, a failed progress report or a non-conflict
 * create error returns at once, and the projects created so far stay.
 */
#include "engine/workflows/add_all_apps.h"

#include <cstdint>
#include <vector>

#include "engine/base/saturated.h"
#include "engine/core/console_apps.h"
#include "engine/core/engine.h"
#include "engine/jobs/job_ctx.h"
#include "engine/workflows/project_create.h"
#include "quor-core/try.h"

namespace engine::workflows {

std::expected<void, ApiError> add_all_job(const jobs::JobCtx& ctx, quor_core::Store store) {
  const Engine& engine = ctx.engine();
  auto apps = TRY(list_console_apps(engine, store, ctx.stop_token()));
  std::erase_if(apps, [](const ConsoleApp& app) { return app.tracked; });
  // The remaining count, as the 32-bit progress total.
  const std::uint32_t total = saturated_u32(apps.size());
  for (std::uint32_t i = 0; i < total; ++i) {
    const ConsoleApp& app = apps[i];
    TRY(ctx.report_progress(i, total, app.name));
    const auto created = create_project(
        engine, {.store = store, .app_id_or_url = app.id, .kind = api::AddKind::Mine});
    // Conflict means the project already exists, for example one added after the listing. It is
    // passed over and the loop goes on.
    if (!created && !created.error().is(ErrorCode::Conflict)) {
      return std::unexpected(created.error());
    }
  }
  return ctx.report_progress(total, total, std::nullopt);
}

}  // namespace engine::workflows
