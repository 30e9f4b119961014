/*
 * Splits one line by scanning bytes and toggling a quoted flag at each lone double quote.
 */
#include "quor-core/text/csv_line.h"

namespace quor_core {

std::vector<std::string> split_csv_line(std::string_view line, char delimiter) {
  std::vector<std::string> cells(1);
  bool quoted = false;
  for (std::size_t i = 0; i < line.size(); ++i) {
    const char c = line[i];
    if (c == '"') {
      // Inside quotes a doubled quote adds one quote and skips the second. Outside quotes, ""
      // toggles the flag twice and adds nothing.
      if (quoted && i + 1 < line.size() && line[i + 1] == '"') {
        cells.back() += '"';
        ++i;
      } else {
        quoted = !quoted;
      }
    } else if (c == delimiter && !quoted) {
      cells.emplace_back();
    } else {
      cells.back() += c;
    }
  }
  return cells;
}

}  // namespace quor_core
