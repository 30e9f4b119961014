// The same, in angle brackets.
#include <high/core/inner.h>
