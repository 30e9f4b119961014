#pragma once

// What to start as a child process, and how a run of one can end.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/os_error.h"

namespace platform {

// Environment variables as (name, value) pairs, in order.
using EnvPairs = std::vector<std::pair<std::string, std::string>>;

// `pairs` where a later pair of the same name replaces an earlier one, in
// the later one's place.
EnvPairs latest_per_name(const EnvPairs& pairs);

struct ProcessSpec {
  std::filesystem::path program{};  // started as it is: no PATH search, no shell
  std::vector<std::string> args{};  // after the program name, in order
  // The child's whole environment: nothing of ours is inherited. When a name
  // appears twice, the later value wins.
  EnvPairs env{};
  std::optional<std::filesystem::path> cwd{};
  // Written to the child's standard input, which is then closed; absent
  // gives the null device.
  std::optional<std::string> stdin_text{};
  // What the child leaves running in its process group is ended when the
  // child is collected, unless it is a launcher whose whole purpose is a
  // daemon that outlives it.
  bool keep_group_after_exit = false;
};

// The child exited on its own; both streams were read to their ends.
struct ProcessExit {
  std::string stdout_bytes{};
  std::string stderr_bytes{};
  std::optional<int> code{};  // absent when a signal ended the child
};

enum class ProcessFailure : std::uint8_t {
  NotFound,     // the program, or a folder of its path, does not exist
  StartFailed,  // any other reason the program could not be started
  Io,           // waiting for the child or reading its output failed
  TimedOut,
  Cancelled,
  OutputTooLarge,  // the child printed more than the run collects
};

struct ProcessError {
  ProcessFailure failure = ProcessFailure::StartFailed;
  OsError os{};  // the cause of NotFound, StartFailed and Io

  friend bool operator==(const ProcessError&, const ProcessError&) = default;
};

}  // namespace platform
