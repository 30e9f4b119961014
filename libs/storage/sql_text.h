#pragma once

// Statement texts put together from a shared column list and a tail:
//
//   sql_text(kSelectProjects, "WHERE id = ?1")
//
// Only fixed texts go in; values are always bound parameters.
#include <string>
#include <string_view>

namespace storage {

inline std::string sql_text(std::string_view head, std::string_view tail) {
  std::string text(head);
  text += ' ';
  text += tail;
  return text;
}

}  // namespace storage
