#pragma once

// Statement texts put together from a shared column list and a tail:
//
//   sql_text(kSelectProjects, "WHERE id = ?1")
//
// Only fixed texts go in; values are always bound parameters.
#include <cstddef>
#include <string>
#include <string_view>

namespace storage {

inline std::string sql_text(std::string_view head, std::string_view tail) {
  std::string text(head);
  text += ' ';
  text += tail;
  return text;
}

// The `count` numbered parameters from ?first on, for IN-lists whose length
// is known only at run time: placeholder_list(3, 4) is "?4, ?5, ?6".
inline std::string placeholder_list(std::size_t count, std::size_t first) {
  std::string text;
  for (std::size_t i = 0; i < count; ++i) {
    if (i > 0) text += ", ";
    text += '?';
    text += std::to_string(first + i);
  }
  return text;
}

// A shared column list with ", " followed by `alias` and a point between
// columns; the statement puts the alias before the first column itself:
// prefix_column_list("id, store", "s") is "id, s.store".
inline std::string prefix_column_list(std::string_view list, std::string_view alias) {
  const std::string separator = std::string(", ") + std::string(alias) + ".";
  std::string out;
  std::size_t start = 0;
  for (std::size_t at = list.find(", "); at != std::string_view::npos;
       start = at + 2, at = list.find(", ", start)) {
    out.append(list.substr(start, at - start)).append(separator);
  }
  out.append(list.substr(start));
  return out;
}

}  // namespace storage
