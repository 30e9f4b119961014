#pragma once

// The Apple Ads tests sign with the signing component's test keys.
#include "libs/auth/tests/keys.h"

namespace popularity::apple_ads::test_keys {

using namespace auth::test_keys;

}  // namespace popularity::apple_ads::test_keys
