#include "ai/records.h"

namespace ai {

std::string_view to_text(AiInstallSource source) {
  switch (source) {
    case AiInstallSource::Path:
      return "path";
    case AiInstallSource::CommonDir:
      return "common_dir";
    case AiInstallSource::DesktopApp:
      return "desktop_app";
  }
  return "path";
}

}  // namespace ai
