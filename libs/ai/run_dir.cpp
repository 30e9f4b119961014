#include "ai/run_dir.h"

#include <stdlib.h>

#include <string>
#include <system_error>

#include "platform/os_error.h"

namespace ai {

RunDir::~RunDir() {
  if (path_.empty()) return;
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

std::expected<RunDir, AiError> make_run_dir(AiProviderId provider) {
  auto temp_error = [provider](const std::string& text) {
    return std::unexpected(AiError("temp dir: " + text, provider, AiErrorKind::Failed));
  };
  std::error_code error;
  auto temp = std::filesystem::temp_directory_path(error);
  if (error) return temp_error(error.message());
  // mkdtemp draws the six characters from letters and digits, creates the
  // folder exclusively and tries new names while one exists.
  std::string pattern = (temp / "vantorium-ai-XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr) return temp_error(platform::OsError::last().message());
  return RunDir(pattern);
}

}  // namespace ai
