/*
 * Builds and reads StorageError values. not_found turns an integer id into its text. The SQLite
 * helpers look only at the Database kind, and message() visits the variant with one lambda per
 * kind to build the display text.
 */
#include "storage/error.h"

#include <fmt/format.h>
#include <sqlite3.h>

namespace storage {
namespace {

// Merges the lambdas into one visitor, so std::visit calls the one whose parameter matches the
// held kind; the deduction guide below lets it be built from braces without naming the lambda
// types.
template <typename... F>
struct Overloaded : F... {
  using F::operator()...;
};
template <class... F>
Overloaded(F...) -> Overloaded<F...>;

}  // namespace

StorageError StorageError::not_found(std::string_view entity, std::int64_t id) {
  return NotFound{std::string(entity), std::to_string(id)};
}

bool StorageError::is_constraint_violation() const {
  // Masking with 0xff keeps the primary code of an extended one, so SQLITE_CONSTRAINT_UNIQUE
  // (2067) and SQLITE_CONSTRAINT_FOREIGNKEY (787) both reduce to SQLITE_CONSTRAINT (19);
  // non-Database kinds give 0 and so false.
  return (sqlite_code() & 0xff) == SQLITE_CONSTRAINT;
}

int StorageError::sqlite_code() const {
  const auto* db = as<Database>();
  return db ? db->code : 0;
}

std::string StorageError::message() const {
  return std::visit(
      Overloaded{
          [](const Database& e) { return "database error: " + e.message; },
          [](const Json& e) { return "json error: " + e.message; },
          [](const Io& e) { return "io error: " + e.message; },
          [](const NotFound& e) { return fmt::format("{} {} not found", e.entity, e.id); },
          [](const Conflict& e) { return "conflict: " + e.text; },
          [](const Invalid& e) { return "invalid input: " + e.text; },
          [](const SchemaTooNew& e) {
            return fmt::format("database schema version {} is newer than this app supports ({})",
                               e.found, e.supported);
          },
          [](const LockPoisoned&) { return std::string("database lock poisoned"); },
          [](const Task& e) { return "background task failed: " + e.text; },
      },
      kind_);
}

}  // namespace storage
