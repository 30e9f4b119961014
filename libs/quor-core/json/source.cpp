/*
 * Builds Scalar values for booleans, doubles and strings, turns a parsed tree node into a Scalar,
 * and forms the wrong-kind error every Source reports. wrong_type names a container by its kind
 * alone, but takes a scalar from the source before describing it, so that error points just past
 * the value.
 */
#include "quor-core/json/source.h"

#include "quor-core/json/describe.h"

namespace quor_core::json {

Scalar Scalar::of_bool(bool value) {
  Scalar scalar;
  scalar.kind = Kind::kBool;
  scalar.boolean = value;
  return scalar;
}

Scalar Scalar::of_f64(double value) {
  Scalar scalar;
  scalar.kind = Kind::kNumber;
  scalar.number = NumberKind::kF64;
  scalar.f = value;
  return scalar;
}

Scalar Scalar::of_string(std::string_view value) {
  Scalar scalar;
  scalar.kind = Kind::kString;
  scalar.text = value;
  return scalar;
}

Scalar scalar_of(ValueRef value) {
  Scalar scalar;
  scalar.kind = value.kind();
  switch (scalar.kind) {
    case Kind::kBool:
      scalar.boolean = value.as_bool();
      break;
    case Kind::kNumber:
      scalar.number = value.number_kind();
      if (scalar.number == NumberKind::kU64) scalar.u = value.as_u64();
      if (scalar.number == NumberKind::kI64) scalar.i = value.as_i64();
      // f is set for every number, so a u64 or i64 number also carries its as_f64 value.
      scalar.f = value.as_f64();
      break;
    case Kind::kString:
      scalar.text = value.as_string();
      break;
    default:
      break;
  }
  return scalar;
}

JsonError wrong_type(Source& source, Kind kind, std::string_view expected) {
  if (kind == Kind::kArray || kind == Kind::kObject) {
    return source.error(
        invalid_type(kind == Kind::kArray ? kDescribeSequence : kDescribeMap, expected));
  }
  auto scalar = source.take_scalar();
  // A failure while taking the scalar, such as a syntax error in it, is returned instead of the
  // type error.
  if (!scalar) return std::move(scalar).error();
  return source.error(invalid_type(describe(*scalar), expected));
}

}  // namespace quor_core::json
