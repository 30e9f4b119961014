#pragma once

// The start of an export's file name: the project's name made safe for a
// file name, then the day.
#include <string>
#include <string_view>

namespace export_files {

// Letters and digits in the Unicode sense stay (A to Z in lower case, every
// other letter as it is); every other character becomes "-", runs not
// merged. "-" is trimmed from both ends, then the slug is cut to its first
// 40 characters. A name without a letter or digit gives "".
std::string export_slug(std::string_view name);

// The slug, "-" and the day ("YYYY-MM-DD").
std::string export_stem(std::string_view name, std::string_view day);

}  // namespace export_files
