// A layer that may use low reaching its own/ folder.
#include "low/own/door.h"
