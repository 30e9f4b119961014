/*
 * Turns a name fault into an invalid_input refusal whose wording starts with the words for the
 * kind of name typed.
 */
#include "engine/base/name_args.h"

#include <fmt/format.h>

#include <array>
#include <string_view>

namespace engine {

std::expected<void, ApiError> refuse_name_fault(TypedName name, quor_core::NameFault fault) {
  // How the refusals begin, by TypedName.
  static constexpr std::array<std::string_view, 4> kWords = {"A folder name", "A project name",
                                                             "A keyword", "A search phrase"};
  // The array is indexed by the enum's value, so its order must match TypedName: Folder, Project,
  // Keyword, SearchPhrase.
  const std::string_view words = kWords[static_cast<std::size_t>(name)];
  switch (fault) {
    case quor_core::NameFault::None:
      return {};
    case quor_core::NameFault::Controls:
      return std::unexpected(
          ApiError::invalid_input(fmt::format("{} can't contain control characters.", words)));
    case quor_core::NameFault::TooLong:
      return std::unexpected(ApiError::invalid_input(
          fmt::format("{} can be at most {} characters.", words, quor_core::kMaxNameChars)));
  }
  // Reached only for a fault value outside the listed cases, which is treated as no fault.
  return {};
}

}  // namespace engine
