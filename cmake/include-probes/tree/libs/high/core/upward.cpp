// A folder reaching one its rule does not name.
#include "high/api/outer.h"
