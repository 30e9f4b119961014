// A layer uses its own door.
#include "low/own/door.h"
