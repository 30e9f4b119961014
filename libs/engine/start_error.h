#pragma once

// Why the engine's runtime could not start. The program that hosts the
// engine shows message() and ends; the kind lets it word its own report.
#include <cstdint>
#include <string>

namespace engine {

struct StartError {
  enum class Kind : std::uint8_t {
    DataFolder,  // the data folder or its lock file cannot be made
    InUse,       // another engine runs on the data folder
    Database,
    Network,  // the HTTP client cannot be built
    Engine,   // the settings cannot be read
    JobPump,  // the jobs left running cannot be put back in the queue
  };

  // "cannot open the database: " and the like, followed by `detail`.
  std::string message() const;

  Kind kind;
  std::string detail;  // the failing part's own text; the folder for InUse
};

}  // namespace engine
