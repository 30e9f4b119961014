#pragma once

// A fuzz target's entry in the replay program: the target's name (its file
// and corpus folder) and its LLVMFuzzerTestOneInput, compiled under a name of
// its own.
#include <cstddef>
#include <cstdint>
#include <span>

struct FuzzEntry {
  const char* name;
  int (*run)(const std::uint8_t* data, std::size_t size);
};

// Every target's entry; the build generates the table.
std::span<const FuzzEntry> fuzz_entries();
