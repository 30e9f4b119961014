/*
 * Exercises UnixListener and UnixStream on real sockets in a temporary directory: binding with an
 * owner-only file mode, taking over a stale socket file, refusing a live server or a non-socket,
 * removing only the listener's own file, stopping a waiting accept, EPIPE without a signal,
 * non-blocking writes, deadlines and over-long paths. The listener tests connect through a socket
 * file. The stream tests use a socketpair, so both ends exist without a listener.
 */
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <fstream>
#include <string>
#include <thread>

#include "libs/platform/tests/platform_fixture.h"
#include "platform/unix_address.h"
#include "platform/unix_listener.h"
#include "platform/unix_stream.h"
#include "tests/fakes/temp_dir.h"

namespace platform {
namespace {

using testing::mode_of;

// Leaves a socket file behind, as a process that ended without cleaning up.
void leave_stale_socket(const std::filesystem::path& path) {
  // The socket is bound but never listens, and UniqueFd closes it when the function returns, so
  // only the file is left and a connect to it is refused.
  UniqueFd fd(::socket(AF_UNIX, SOCK_STREAM, 0));
  const sockaddr_un address = *unix_address(path);
  ASSERT_EQ(::bind(fd.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
}

// Expects a client to be waiting already; a default stop_token can never be stopped, so the accept
// waits until one arrives.
UnixStream accept_one(UnixListener& listener) {
  auto accepted = listener.accept(std::stop_token());
  EXPECT_TRUE(accepted && *accepted);
  return std::move(**accepted);
}

TEST(UnixSocket, AClientReachesTheListenerThroughAFileOnlyItsOwnerMayUse) {
  fakes::TempDir temp;
  const auto path = temp.path() / "s";
  auto listener = UnixListener::bind(path);
  ASSERT_TRUE(listener) << listener.error().message();
  // Only the permission bits are compared; the file-type bits of the mode are masked off.
  EXPECT_EQ(mode_of(path) & 0777, 0600u);

  auto client = UnixStream::connect(path);
  ASSERT_TRUE(client);
  UnixStream server = accept_one(*listener);
  // The client is this same process, so the credentials the server sees carry its own effective
  // user id.
  EXPECT_EQ(server.peer_uid(), ::geteuid());

  ASSERT_EQ(client->write_some(std::string_view("hi")), 2u);
  char buffer[8];
  ASSERT_EQ(server.read(buffer), 2u);
  EXPECT_EQ(std::string_view(buffer, 2), "hi");

  // Shutting the client down ends the stream, so the server's next read returns 0 instead of
  // waiting.
  client->shutdown();
  EXPECT_EQ(server.read(buffer), 0u);
}

TEST(UnixSocket, ASocketFileNobodyAnswersOnIsTakenOver) {
  fakes::TempDir temp;
  const auto path = temp.path() / "s";
  leave_stale_socket(path);
  auto listener = UnixListener::bind(path);
  ASSERT_TRUE(listener) << listener.error().message();
  // This connect succeeds only because the new listener replaced the stale file.
  EXPECT_TRUE(UnixStream::connect(path));
}

TEST(UnixSocket, ALiveServerOrAnythingButASocketKeepsItsPlace) {
  fakes::TempDir temp;
  const auto live = temp.path() / "live";
  auto first = UnixListener::bind(live);
  ASSERT_TRUE(first);
  // The second bind's probe connect is answered by the first listener, so the file counts as live,
  // is kept, and the bind fails.
  EXPECT_EQ(UnixListener::bind(live).error(), OsError{EADDRINUSE});
  EXPECT_TRUE(UnixStream::connect(live));  // the first one still listens

  const auto file = temp.path() / "file";
  std::ofstream(file) << "not a socket";
  // A regular file is never probed and is left exactly as it was.
  EXPECT_EQ(UnixListener::bind(file).error(), OsError{EADDRINUSE});
  EXPECT_TRUE(std::filesystem::is_regular_file(file));
}

TEST(UnixSocket, TheListenerRemovesItsFileButNotOneThatReplacedIt) {
  fakes::TempDir temp;
  const auto path = temp.path() / "s";
  { auto listener = UnixListener::bind(path); }
  EXPECT_FALSE(std::filesystem::exists(path));

  std::optional<UnixListener> listener(*UnixListener::bind(path));
  // The regular file written at the same path has a different inode, so the destructor recognises
  // it as not its own.
  std::filesystem::remove(path);
  std::ofstream(path) << "someone else's";
  listener.reset();
  EXPECT_TRUE(std::filesystem::exists(path));
}

TEST(UnixSocket, AStopRequestEndsAWaitingAccept) {
  fakes::TempDir temp;
  auto listener = UnixListener::bind(temp.path() / "s");
  ASSERT_TRUE(listener);
  std::stop_source stop;
  // The stop may come before or after accept starts to wait; either way accept returns nullopt.
  std::jthread stopper([&] { stop.request_stop(); });
  EXPECT_EQ(listener->accept(stop.get_token()), std::nullopt);
}

TEST(UnixSocket, WritingToAPeerThatHasGoneFailsWithoutASignal) {
  int pair[2];
  ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
  UnixStream ours{UniqueFd(pair[0])};
  { UniqueFd theirs(pair[1]); }
  EXPECT_EQ(ours.write_some(std::string_view("x")).error(), OsError{EPIPE});
}

TEST(UnixSocket, AWriteNowTakesWhatFitsAndThenNothingWithoutWaiting) {
  int pair[2];
  ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
  UnixStream stream{UniqueFd(pair[0])};
  UniqueFd peer(pair[1]);
  const std::string chunk(64 * 1024, 'x');
  std::size_t total = 0;
  while (true) {
    auto wrote = stream.write_now(chunk);
    ASSERT_TRUE(wrote) << wrote.error().message();
    if (*wrote == 0) break;  // the socket's buffer is full: no wait
    total += *wrote;
  }
  EXPECT_GT(total, 0u);
  // With the peer closed, write_now reports an error instead of 0.
  peer.reset();
  EXPECT_FALSE(stream.write_now(chunk));
}

TEST(UnixSocket, ADeadlineEndsAReadOrAWriteThatWaitsForAPeerDoingNothing) {
  int pair[2];
  ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
  UnixStream stream{UniqueFd(pair[0])};
  UnixStream peer{UniqueFd(pair[1])};
  stream.set_deadline(std::chrono::steady_clock::now() + std::chrono::milliseconds(100));
  ASSERT_EQ(peer.write_some(std::string_view("hi")), 2u);
  char buffer[8];
  EXPECT_EQ(stream.read(buffer), 2u);  // what is there is read, however late
  // Nothing more is queued, so this read waits until the deadline and then fails.
  EXPECT_EQ(stream.read(buffer).error(), OsError{ETIMEDOUT});

  const std::string chunk(64 * 1024, 'x');
  // Fills the socket's buffer, stopping at the first 0 or error.
  while (stream.write_now(chunk).value_or(0) > 0) {
  }
  // With no room left, write_some waits for POLLOUT until the deadline passes.
  EXPECT_EQ(stream.write_some(chunk).error(), OsError{ETIMEDOUT});
}

TEST(UnixSocket, APathTooLongForASocketAddressIsRefused) {
  // The path is longer than sun_path, so unix_address refuses it before any socket is created.
  const std::string path = "/tmp/" + std::string(200, 'a');
  EXPECT_EQ(UnixListener::bind(path).error(), OsError{ENAMETOOLONG});
  // Also checks the text OsError gives for an errno.
  EXPECT_EQ(OsError{ENAMETOOLONG}.message(), "File name too long (os error 36)");
}

}  // namespace
}  // namespace platform
