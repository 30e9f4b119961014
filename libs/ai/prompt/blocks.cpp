#include "ai/prompt/blocks.h"

#include <fmt/format.h>

#include "quor-core/text/utf8.h"

namespace ai::prompt {

std::string data_block(std::string_view name, std::string_view value) {
  return fmt::format("<data name=\"{}\">\n{}\n</data>", name,
                     quor_core::utf8::trim_white_space(value));
}

std::string bullet_list(std::span<const std::string> texts) {
  if (texts.empty()) return "(none)";
  std::string out;
  for (const auto& text : texts) {
    if (!out.empty()) out.push_back('\n');
    out.append("- ").append(text);
  }
  return out;
}

}  // namespace ai::prompt
