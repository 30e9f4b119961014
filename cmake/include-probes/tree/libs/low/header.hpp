// A lower layer reaching up from a header of the other suffix.
#include "high/core/inner.h"
