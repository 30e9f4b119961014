/*
 * Collects the names of the texts that are blank after trimming white space, joined by ", " in the
 * order given.
 */
#include "engine/workflows/blank_texts.h"

#include "quor-core/text/utf8.h"

namespace engine::workflows {

std::string blank_text_names(std::span<const NamedText> texts) {
  std::string blank;
  for (const auto& [name, text] : texts) {
    if (!quor_core::utf8::trim_white_space(*text).empty()) continue;
    if (!blank.empty()) blank += ", ";
    blank += name;
  }
  return blank;
}

}  // namespace engine::workflows
