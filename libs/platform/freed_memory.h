#pragma once

// Gives memory the program has freed back to the system. The allocator
// keeps what is freed for later allocations, and large buffers freed in a
// burst would otherwise stay the process's for the rest of its run.
namespace platform {

// Walks the allocator's free lists, so it is for after much has been freed,
// not for every free.
void return_freed_memory();

}  // namespace platform
