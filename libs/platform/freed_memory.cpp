#include "platform/freed_memory.h"

#include <malloc.h>

namespace platform {

void return_freed_memory() {
  // glibc returns the free pages of every arena, not only the top of the
  // main heap, when asked to keep no padding.
  ::malloc_trim(0);
}

}  // namespace platform
