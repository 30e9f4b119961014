/*
 * Arms the "import.file" action and runs the import job it queues. import_file checks the path:
 * agents get the agent file rule, the page only needs an absolute path. It then either previews on
 * the spot or queues an Import task holding the checked path. run_import later reads that path and
 * imports it, reporting progress 0 of 1 and then 1 of 1.
 */
#include "engine/workflows/import_job.h"

#include <fmt/format.h>

#include <filesystem>
#include <string>
#include <utility>

#include "engine/base/args.h"
#include "engine/jobs/enqueue.h"
#include "engine/workflows/astro_import.h"
#include "engine/workflows/import_files.h"
#include "engine/workflows/keyword_import.h"
#include "quor-core/text/utf8.h"

namespace engine::workflows {
namespace {

namespace fs = std::filesystem;

// Astro's database at its own place: format "astro" without a path.
bool means_astro_database(quor_core::ImportFormat format, std::string_view path) {
  // Format astro with a blank or white-space path means the database. Format astro with a real
  // path falls to the file branch of run_import.
  return format == quor_core::ImportFormat::Astro &&
         quor_core::utf8::trim_white_space(path).empty();
}

// The last component of the path, or the whole path when it has none.
std::string file_name_of(const std::string& path) {
  // A path ending in a separator, such as "/data/", has an empty file name, so the whole path is
  // used.
  const fs::path name = fs::path(path).filename();
  if (name.empty()) return path;
  return quor_core::utf8::to_lossy(name.native());
}

}  // namespace

std::expected<void, ApiError> run_import(const jobs::JobCtx& ctx, const jobs::task::Import& task) {
  const Engine& engine = ctx.engine();
  if (means_astro_database(task.format, task.path)) {
    TRY(ctx.report_progress(0, 1, "Reading Astro's database"));
    TRY(import_astro_database(engine, task.project_id));
  } else {
    TRY(ctx.report_progress(0, 1, "Reading file"));
    // The path serves as both the file to read and the name in the size message. Read failures
    // become invalid_input "cannot read <path>: <text>".
    const std::string text =
        TRY(read_import_text(task.path, task.path, [&](std::string_view failure) {
          return ApiError::invalid_input(fmt::format("cannot read {}: {}", task.path, failure));
        }));
    // Apple is the store when the task carries none; a named project's store overrides it inside
    // import_csv_file.
    TRY(import_csv_file(engine, file_name_of(task.path), text,
                        task.store.value_or(quor_core::Store::Apple), task.project_id));
  }
  // The final step carries no message.
  return ctx.report_progress(1, 1, std::nullopt);
}

ArmResult import_file(const Engine& engine, const api::ImportFile& action, bool from_agent) {
  const bool astro_database = means_astro_database(action.format, action.path);
  // For Astro's database the queued task holds an empty path.
  std::string path = astro_database ? std::string() : action.path;
  if (!astro_database && from_agent) {
    // The canonical path is what gets queued, so the job reads the file that was checked rather
    // than a link to it.
    const fs::path checked = TRY(check_agent_file_path(engine.config().home_dir, action.path));
    path = quor_core::utf8::to_lossy(checked.native());
  } else if (!astro_database) {
    TRY(check_absolute_path(path));
  }

  if (action.preview.value_or(false)) {
    if (astro_database) {
      TRY(read_astro_import(engine));
    } else {
      // Preview read failures surface as Internal with the system text.
      const std::string text = TRY(read_import_text(path, path, [](std::string_view failure) {
        return ApiError(ErrorCode::Internal, std::string(failure));
      }));
      TRY(read_preview_csv(engine, text));
    }
    // A preview returns before the project id is parsed and queues nothing.
    return ArmChanges::silent();
  }

  const auto project_id = TRY(parse_optional_id_arg("project", action.project_id));
  TRY(jobs::enqueue_job(engine,
                        jobs::task::Import{.path = std::move(path),
                                           .format = action.format,
                                           .project_id = project_id,
                                           .store = action.store},
                        /*manual=*/true));
  // The change announcement names the project when one was given, otherwise no project.
  return project_id ? ArmChanges::of_project(*project_id) : ArmChanges::no_project();
}

}  // namespace engine::workflows
