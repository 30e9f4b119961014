// The top folder may use both.
#include "high/api/outer.h"
