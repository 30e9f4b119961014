/*
 * Turns a start failure into the user-facing text: a fixed wording per kind with detail appended.
 */
#include "engine/runtime/start_error.h"

namespace engine {

std::string StartError::message() const {
  switch (kind) {
    case Kind::DataFolder:
      return "cannot create the data folder " + detail;
    case Kind::Lock:
      return "cannot lock the data folder " + detail;
    case Kind::InUse:
      return "another engine is already running on the data folder " + detail;
    case Kind::Database:
      return "cannot open the database: " + detail;
    case Kind::Network:
      return "cannot start the network client: " + detail;
    case Kind::Engine:
      return "cannot start the engine: " + detail;
    case Kind::JobPump:
      // Same wording as Engine; only the kind tells them apart.
      return "cannot start the engine: " + detail;
  }
  // Reached only for a kind outside the enum, which yields the detail alone.
  return detail;
}

}  // namespace engine
