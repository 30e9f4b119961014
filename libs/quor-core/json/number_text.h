#pragma once

// Number texts of JSON output. Floats are written as the shortest decimal
// that reads back to the same value, laid out as serde_json writes them:
// "4.7", "2.0", "1e16", "1.5e-7", "0.001". Stored documents and golden
// texts depend on this exact layout, so every JSON writer uses these.
#include <string>

namespace quor_core::json {

// A finite double: "2.0", "0.1", "1e300". Non-finite: "NaN", "inf", "-inf"
// (JSON has no such numbers; callers write null or 0 instead).
std::string f64_text(double value);
// A finite float, shortest for 32 bits: 4.7f gives "4.7".
std::string f32_text(float value);

// The double that the float's shortest text denotes, so 4.7f widens to 4.7
// and not to 4.699999809265137.
double widen_f32(float value);

// Rounds to one decimal, halves away from zero; negative zero becomes 0.
double round_to_tenth(double value);

}  // namespace quor_core::json
