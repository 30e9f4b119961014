// The same, relative to this file.
#include "../high/core/inner.h"
