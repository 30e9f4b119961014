#pragma once
// Its own rule, its dependency and the system: all fine.
#include <vector>

#include "high/core/inner.h"
#include "low/ok.h"
