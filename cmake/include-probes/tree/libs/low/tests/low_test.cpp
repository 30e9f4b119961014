// Tests may use their TEST_DEPS.
#include "high/core/inner.h"
