/*
 * Turns the exceptions a std::jthread constructor throws when a thread cannot start into a
 * ThreadStartError holding an errno value.
 */
#include "quor-core/threads/start_thread.h"

#include <cerrno>
#include <cstring>
#include <new>
#include <system_error>

namespace quor_core {

std::string ThreadStartError::message() const {
  return std::string("cannot start a thread: ") + std::strerror(code);
}

std::expected<std::jthread, ThreadStartError> start_thread(ThreadBody body) {
  try {
    return std::jthread(std::move(body));
  } catch (const std::system_error& error) {
    return std::unexpected(ThreadStartError{error.code().value()});
  } catch (const std::bad_alloc&) {
    // Running out of memory carries no system error code here, so ENOMEM is reported.
    return std::unexpected(ThreadStartError{ENOMEM});
  }
}

}  // namespace quor_core
