#include "ai/prompt/blocks.h"

#include <fmt/format.h>

#include "quor-core/text/ascii.h"
#include "quor-core/text/utf8.h"

namespace ai::prompt {
namespace {

bool is_tag_name_char(char c) {
  return quor_core::is_ascii_alnum(c) || c == '-' || c == '_' || c == ':';
}

// Whether the "<" at `at` opens a data tag: "<data", "</data", "< / DATA"
// and the like, the name ending there.
bool opens_data_tag(std::string_view text, std::size_t at) {
  std::size_t i = at + 1;
  const auto skip_blanks = [&] {
    while (i < text.size() && std::string_view(" \t\r\n").contains(text[i])) ++i;
  };
  skip_blanks();
  if (i < text.size() && text[i] == '/') ++i;
  skip_blanks();
  constexpr std::string_view kName = "data";
  if (text.size() - i < kName.size() ||
      !quor_core::equals_ignoring_ascii_case(text.substr(i, kName.size()), kName)) {
    return false;
  }
  i += kName.size();
  return i == text.size() || !is_tag_name_char(text[i]);
}

// A value cannot open or close a data block of its own: the "<" of every
// data tag inside it is written "&lt;", which the model still reads as
// the text it was.
std::string neutralise_data_tags(std::string_view value) {
  std::string out;
  out.reserve(value.size());
  for (std::size_t i = 0; i < value.size(); ++i) {
    if (value[i] == '<' && opens_data_tag(value, i)) {
      out.append("&lt;");
    } else {
      out.push_back(value[i]);
    }
  }
  return out;
}

}  // namespace

std::string data_block(std::string_view name, std::string_view value) {
  return fmt::format("<data name=\"{}\">\n{}\n</data>", name,
                     neutralise_data_tags(quor_core::utf8::trim_white_space(value)));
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
