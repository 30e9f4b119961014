#pragma once

// Why the engine's runtime could not start. The program that hosts the
// engine shows message() and ends; the kind lets it word its own report.
#include <cstdint>
#include <string>

namespace engine {

struct StartError {
  enum class Kind : std::uint8_t {
    DataFolder,  // the data folder cannot be made
    Lock,        // its lock file cannot be opened or locked
    InUse,       // another engine runs on the data folder
    Database,
    Network,  // the HTTP client cannot be built
    Engine,   // the settings or the stored popularity sources cannot be read
    JobPump,  // the jobs left running cannot be put back in the queue
  };

  // "cannot open the database: " and the like, followed by `detail`: the
  // texts the desktop's start-up dialog shows.
  std::string message() const;

  Kind kind;
  std::string detail;  // the failing part's own text, after "<folder>: " for the folder's kinds;
                       // the folder alone for InUse
};

}  // namespace engine
