#include "storage/shared_connection.h"

namespace storage {

SharedConnection::SharedConnection(Connection conn)
    : state_(std::make_shared<State>(std::move(conn))) {}

std::expected<SharedConnection::Lock, StorageError> SharedConnection::lock() const {
  std::unique_lock held(state_->mutex);
  if (state_->poisoned) return std::unexpected(StorageError::LockPoisoned{});
  return Lock(state_, std::move(held));
}

SharedConnection::Lock::~Lock() {
  // Unwinding past a holder may leave a half-done write behind: refuse
  // further use rather than build on it.
  if (held_.owns_lock() && std::uncaught_exceptions() > exceptions_at_lock_) {
    state_->poisoned = true;
  }
}

}  // namespace storage
