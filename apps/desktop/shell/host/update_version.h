#pragma once

// Version numbers of the self-update: one to four dot-separated decimal
// numbers ("0.1.2"), each at most nine digits, nothing else. The update
// service's text goes into a file name and into the decision to install,
// so anything else is refused rather than read loosely.
#include <compare>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace vantorium_desktop_lib {

class UpdateVersion {
 public:
  static std::optional<UpdateVersion> parse(std::string_view text);

  // Missing parts count as 0: 1.2 == 1.2.0.
  friend std::strong_ordering operator<=>(const UpdateVersion& a, const UpdateVersion& b);
  friend bool operator==(const UpdateVersion& a, const UpdateVersion& b) { return (a <=> b) == 0; }

 private:
  std::vector<std::uint32_t> parts_;
};

// The version named by a signature's trusted comment: its field
// "version:X.Y.Z" among the tab- or space-separated fields; none without one.
std::optional<std::string_view> trusted_comment_version(std::string_view comment);

}  // namespace vantorium_desktop_lib
