#pragma once

// The error value of every storage operation: one of nine kinds, each with a
// fixed display text (message()).
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>

namespace storage {

class StorageError {
 public:
  // A failed statement, constraint or row conversion. `code` is SQLite's
  // extended result code, 0 when a row could not be converted.
  struct Database {
    int code = 0;
    std::string message;
  };
  struct Json {
    std::string message;
  };
  struct Io {
    std::string message;
  };
  // `entity` is a fixed lower-case word ("project", "keyword", ...).
  struct NotFound {
    std::string entity;
    std::string id;
  };
  struct Conflict {
    std::string text;
  };
  struct Invalid {
    std::string text;
  };
  struct SchemaTooNew {
    std::uint32_t found = 0;
    std::uint32_t supported = 0;
  };
  struct LockPoisoned {};
  struct Task {
    std::string text;
  };

  using Kind = std::variant<Database, Json, Io, NotFound, Conflict, Invalid, SchemaTooNew,
                            LockPoisoned, Task>;

  template <typename K>
  requires std::is_constructible_v<Kind, K&&> StorageError(K&& kind)
      : kind_(std::forward<K>(kind)) {}  // NOLINT: implicit by design

  static StorageError not_found(std::string_view entity, std::int64_t id);
  static StorageError invalid(std::string text) { return Invalid{std::move(text)}; }

  const Kind& kind() const { return kind_; }
  template <typename K>
  const K* as() const {
    return std::get_if<K>(&kind_);
  }
  template <typename K>
  bool is() const {
    return std::holds_alternative<K>(kind_);
  }

  // True for a Database error whose statement broke a constraint (any kind:
  // unique, check, foreign key, not null, ...).
  bool is_constraint_violation() const;
  // SQLite's extended result code of a Database error, else 0.
  int sqlite_code() const;

  // The display text, for example "project 7 not found".
  std::string message() const;

 private:
  Kind kind_;
};

// The row a lookup found, or NotFound "<entity> <id> not found".
template <typename T>
std::expected<T, StorageError> found_or_not_found(std::optional<T> row, std::string_view entity,
                                                  std::string_view id) {
  if (!row) return std::unexpected(StorageError::NotFound{std::string(entity), std::string(id)});
  return *std::move(row);
}

template <typename T>
std::expected<T, StorageError> found_or_not_found(std::optional<T> row, std::string_view entity,
                                                  std::int64_t id) {
  if (!row) return std::unexpected(StorageError::not_found(entity, id));
  return *std::move(row);
}

// NotFound "<entity> <id> not found" when a write by id changed no row.
inline std::expected<void, StorageError> changed_or_not_found(std::int64_t changes,
                                                              std::string_view entity,
                                                              std::int64_t id) {
  if (changes == 0) return std::unexpected(StorageError::not_found(entity, id));
  return {};
}

}  // namespace storage
