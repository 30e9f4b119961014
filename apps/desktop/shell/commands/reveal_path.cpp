#include "shell/commands/reveal_path.h"

#include <algorithm>
#include <system_error>

#include <nlohmann/json.hpp>

#include "quor-core/try.h"

namespace vantorium_desktop_lib::commands {
namespace {

engine::ApiError not_exported() {
  return engine::ApiError::invalid_input("only exported files can be revealed");
}

// Whether `path` is `folder` or below it; both canonical.
bool within_folder(const std::filesystem::path& path, const std::filesystem::path& folder) {
  return std::mismatch(folder.begin(), folder.end(), path.begin(), path.end()).first ==
         folder.end();
}

}  // namespace

std::expected<std::filesystem::path, engine::ApiError> exported_file(
    const std::filesystem::path& data_dir, std::string_view path) {
  std::error_code error;
  const auto exports = std::filesystem::canonical(data_dir / "exports", error);
  if (error) return std::unexpected(not_exported());
  auto file = std::filesystem::canonical(std::filesystem::path(path), error);
  if (error || !within_folder(file, exports)) return std::unexpected(not_exported());
  return file;
}

CommandResult reveal_path(const DesktopState& state, const engine::commands::CommandArgs& args,
                          std::stop_token) {
  const auto file = TRY(exported_file(state.config.data_dir, args.text("path")));
  // Neither a file manager nor a default handler for folders: a desktop
  // without one, not a fault of the program, so the page can say so.
  if (auto shown = state.app->reveal_file(file); !shown) {
    return std::unexpected(
        engine::ApiError(engine::ErrorCode::Unsupported,
                         "nothing on this desktop can show the folder: " + shown.error()));
  }
  return nlohmann::json(nullptr);
}

}  // namespace vantorium_desktop_lib::commands
