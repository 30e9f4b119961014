/*
 * Finds a loopback port by binding to port 0, reading the chosen port back and closing the socket.
 * It forks helpers that exec with added environment entries in a process group of their own, which
 * the end_with_test watcher ends as a group.
 */
#include "tests/fakes/helper_process.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>

#include "tests/fakes/end_with_test.h"

namespace fakes {

int free_port() {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
  socklen_t size = sizeof address;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size);
  ::close(fd);
  return ntohs(address.sin_port);
}

pid_t spawn_helper(const std::vector<std::string>& argv, const std::vector<std::string>& env) {
  const pid_t pid = ::fork();
  // setpgid runs in both parent and child so the group exists before either goes on, whichever
  // runs first.
  if (pid != 0) {
    if (pid > 0) {
      ::setpgid(pid, pid);
      end_with_test(pid, /*whole_group=*/true);
    }
    return pid;
  }
  ::setpgid(0, 0);
  // putenv keeps the pointer itself, and the strings stay valid because execvp follows in the same
  // process.
  for (const std::string& entry : env) ::putenv(const_cast<char*>(entry.c_str()));
  std::vector<char*> args;
  for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);
  ::execvp(args[0], args.data());
  ::_exit(127);
}

}  // namespace fakes
