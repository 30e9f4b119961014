// A folder that has no rule.
#include "high/core/inner.h"
