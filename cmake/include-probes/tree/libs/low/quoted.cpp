// A lower layer reaching up, spelled from the include root.
#include "high/core/inner.h"
