/*
 * Case mapping touches only the bytes A–Z and a–z, so UTF-8 sequences and every other byte pass
 * through unchanged.
 */
#include "store-google/ascii.h"

namespace store_google {

std::string ascii_lower(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

std::string ascii_upper(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return out;
}

}  // namespace store_google
