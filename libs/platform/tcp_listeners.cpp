#include "platform/tcp_listeners.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

namespace platform {
namespace {

constexpr std::string_view kListenState = "0A";

std::optional<std::uint32_t> hex_number(std::string_view text) {
  std::uint32_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, 16);
  // The whole text must parse: for example, "1F90" gives 8080, while "1F90x" or "" is rejected.
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// The address bytes in network order. The kernel prints each 32-bit word
// of the address as the number it holds in this machine's byte order.
std::optional<std::vector<unsigned char>> address_bytes(std::string_view hex) {
  // Eight hex digits are an IPv4 address and 32 are an IPv6 one; any other length is refused.
  if (hex.size() != 8 && hex.size() != 32) return std::nullopt;
  std::vector<unsigned char> bytes;
  for (std::size_t at = 0; at < hex.size(); at += 8) {
    const auto word = hex_number(hex.substr(at, 8));
    if (!word) return std::nullopt;
    std::array<unsigned char, 4> raw{};
    // Copying the parsed word's bytes as they sit in memory undoes the kernel's native-order
    // printing: on a little-endian machine, "0100007F" becomes 127,0,0,1.
    std::memcpy(raw.data(), &*word, raw.size());
    bytes.insert(bytes.end(), raw.begin(), raw.end());
  }
  return bytes;
}

// Whether a socket bound to `bytes` takes connections to 127.0.0.1.
bool takes_ipv4_loopback(const std::vector<unsigned char>& bytes) {
  static constexpr unsigned char kLoopback[] = {127, 0, 0, 1};
  const auto zero = [](auto first, auto last) {
    return std::all_of(first, last, [](unsigned char b) { return b == 0; });
  };
  if (bytes.size() == 4) {
    return zero(bytes.begin(), bytes.end()) || std::equal(bytes.begin(), bytes.end(), kLoopback);
  }
  // An IPv6 socket bound to :: is counted as taking IPv4 loopback connections too.
  if (zero(bytes.begin(), bytes.end())) return true;
  // ::ffff:127.0.0.1, the IPv4 address mapped into IPv6.
  return zero(bytes.begin(), bytes.begin() + 10) && bytes[10] == 0xff && bytes[11] == 0xff &&
         std::equal(bytes.begin() + 12, bytes.end(), kLoopback);
}

std::optional<std::string> read_table(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  // A missing or unreadable table gives nothing rather than an error; the caller decides what that
  // means.
  if (!in) return std::nullopt;
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace

std::vector<uid_t> loopback_listener_owners_in(std::string_view table, std::uint16_t port) {
  std::vector<uid_t> owners;
  std::istringstream lines{std::string(table)};
  std::string line;
  while (std::getline(lines, line)) {
    // sl local_address rem_address st tx:rx tr:when retrnsmt uid ...
    std::istringstream fields(line);
    std::string slot, local, remote, state, queues, timer, retransmits, uid;
    // Lines with fewer than eight fields are skipped.
    if (!(fields >> slot >> local >> remote >> state >> queues >> timer >> retransmits >> uid)) {
      continue;
    }
    if (state != kListenState) continue;
    const auto colon = local.find(':');
    if (colon == std::string::npos) continue;
    const auto local_port = hex_number(std::string_view(local).substr(colon + 1));
    const auto bytes = address_bytes(std::string_view(local).substr(0, colon));
    if (!local_port || *local_port != port || !bytes || !takes_ipv4_loopback(*bytes)) continue;
    uid_t owner = 0;
    const auto [end, error] = std::from_chars(uid.data(), uid.data() + uid.size(), owner);
    // A uid that is not a whole decimal number drops the line rather than reporting owner 0.
    if (error != std::errc() || end != uid.data() + uid.size()) continue;
    owners.push_back(owner);
  }
  return owners;
}

std::expected<std::vector<uid_t>, OsError> loopback_listener_owners(
    std::uint16_t port, const std::filesystem::path& tables_dir) {
  std::vector<uid_t> owners;
  bool read_any = false;
  // A socket may appear in either table, so the owners from both are joined, and duplicates are
  // kept.
  for (const char* name : {"tcp", "tcp6"}) {
    const auto table = read_table(tables_dir / name);
    if (!table) continue;
    read_any = true;
    const auto found = loopback_listener_owners_in(*table, port);
    owners.insert(owners.end(), found.begin(), found.end());
  }
  // It is an error only when neither table could be read; an empty list means no loopback listener
  // was found.
  if (!read_any) return std::unexpected(OsError{ENOENT});
  return owners;
}

}  // namespace platform
