#pragma once

// The cells of one line of CSV text: the delimiter ends a cell outside
// double quotes; inside them two quotes give one and a single one closes.
// The quoting characters are not part of the cell; cells are not trimmed.
// An empty line gives one empty cell.
#include <string>
#include <string_view>
#include <vector>

namespace quor_core {

std::vector<std::string> split_csv_line(std::string_view line, char delimiter);

}  // namespace quor_core
