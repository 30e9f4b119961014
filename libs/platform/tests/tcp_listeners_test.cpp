/*
 * Checks loopback_listener_owners: it parses the kernel's TCP tables and returns the uid of each
 * listener on the port that accepts loopback connections, both from fixed tables and from the live
 * kernel through a socket this process binds.
 */
#include "platform/tcp_listeners.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <fstream>

#include "platform/unique_fd.h"
#include "tests/fakes/temp_dir.h"

namespace platform {
namespace {

// Lines as the kernel writes them on a little-endian machine; port 11434 is
// 2CAA.
constexpr std::string_view kTcp =
    "  sl  local_address rem_address   st tx_queue rx_queue tr tm->when retrnsmt   uid  timeout "
    "inode\n"
    "   0: 0100007F:2CAA 00000000:0000 0A 00000000:00000000 00:00000000 00000000  1000        0 1\n"
    "   1: 00000000:2CAA 00000000:0000 0A 00000000:00000000 00:00000000 00000000  1001        0 2\n"
    // Another port, another loopback address, a connection and not a listener.
    "   2: 0100007F:2CAC 00000000:0000 0A 00000000:00000000 00:00000000 00000000  1002        0 3\n"
    "   3: 0200007F:2CAA 00000000:0000 0A 00000000:00000000 00:00000000 00000000  1003        0 4\n"
    "   4: 0100007F:2CAA 0100007F:9C40 01 00000000:00000000 00:00000000 00000000  1004        0 5\n"
    "garbage line\n";

constexpr std::string_view kTcp6 =
    "  sl  local_address                         remote_address                        st\n"
    // ::, ::ffff:127.0.0.1 and ::1 (which 127.0.0.1 never reaches).
    "   0: 00000000000000000000000000000000:2CAA 00000000000000000000000000000000:0000 0A "
    "00000000:00000000 00:00000000 00000000  2000        0 6\n"
    "   1: 0000000000000000FFFF00000100007F:2CAA 00000000000000000000000000000000:0000 0A "
    "00000000:00000000 00:00000000 00000000  2001        0 7\n"
    "   2: 00000000000000000000000001000000:2CAA 00000000000000000000000000000000:0000 0A "
    "00000000:00000000 00:00000000 00000000  2002        0 8\n";

TEST(TcpListeners, FindsTheOwnersOfEveryListenerThatTakesLoopbackConnections) {
  // htonl(1) == 1 only on a big-endian machine, where the hex columns would read differently.
  if (htonl(1) == 1) GTEST_SKIP() << "the tables above are written for a little-endian machine";
  // Only rows 0 and 1 of kTcp qualify; the others differ in port, address or st column as noted
  // above, and the garbage line does not stop the parse.
  EXPECT_EQ(loopback_listener_owners_in(kTcp, 11434), (std::vector<uid_t>{1000, 1001}));
  EXPECT_EQ(loopback_listener_owners_in(kTcp6, 11434), (std::vector<uid_t>{2000, 2001}));
  EXPECT_TRUE(loopback_listener_owners_in(kTcp, 80).empty());

  fakes::TempDir dir;
  std::ofstream(dir.path() / "tcp") << kTcp;
  // With only a tcp file present, the missing tcp6 file is not an error.
  EXPECT_EQ(loopback_listener_owners(11434, dir.path()), (std::vector<uid_t>{1000, 1001}));
  std::ofstream(dir.path() / "tcp6") << kTcp6;
  // Owners come in table order: the IPv4 rows first, then the IPv6 rows.
  EXPECT_EQ(loopback_listener_owners(11434, dir.path()),
            (std::vector<uid_t>{1000, 1001, 2000, 2001}));
  // A folder that does not exist, and so has no tcp file, makes the whole lookup fail.
  EXPECT_FALSE(loopback_listener_owners(11434, dir.path() / "missing"));
}

TEST(TcpListeners, AListenerOfThisProcessIsOursInTheKernelsTables) {
  UniqueFd socket(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
  ASSERT_TRUE(socket);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // Port 0 in the zeroed address lets the kernel pick a free port, which getsockname reads back
  // below.
  ASSERT_EQ(::bind(socket.get(), reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  ASSERT_EQ(::listen(socket.get(), 1), 0);
  socklen_t size = sizeof address;
  ASSERT_EQ(::getsockname(socket.get(), reinterpret_cast<sockaddr*>(&address), &size), 0);

  const auto owners = loopback_listener_owners(ntohs(address.sin_port));
  ASSERT_TRUE(owners);
  // There is exactly one owner: this process's user.
  EXPECT_EQ(*owners, std::vector<uid_t>{::getuid()});
}

}  // namespace
}  // namespace platform
