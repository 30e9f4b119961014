#include "quor-core/json/describe.h"

#include <fmt/format.h>
#include <unicode/uchar.h>

#include "quor-core/json/number_text.h"
#include "quor-core/json/source.h"
#include "quor-core/text/utf8.h"

namespace quor_core::json {
namespace {

// Rust prints a character as is unless it is a control, format, surrogate,
// private-use, unassigned or separator character (the plain space excepted)
// or extends a grapheme (a combining mark).
bool printable(UChar32 c) {
  // The plain space is kept although its category is a space separator.
  if (c == ' ') return true;
  // Combining marks are escaped even when their category would pass the switch below.
  if (u_hasBinaryProperty(c, UCHAR_GRAPHEME_EXTEND)) return false;
  switch (u_charType(c)) {
    case U_CONTROL_CHAR:
    case U_FORMAT_CHAR:
    case U_SURROGATE:
    case U_PRIVATE_USE_CHAR:
    case U_UNASSIGNED:
    case U_LINE_SEPARATOR:
    case U_PARAGRAPH_SEPARATOR:
    case U_SPACE_SEPARATOR:
      return false;
    default:
      return true;
  }
}

void append_escaped(std::string& out, char32_t c) {
  switch (c) {
    case '\0':
      out += "\\0";
      return;
    case '\t':
      out += "\\t";
      return;
    case '\r':
      out += "\\r";
      return;
    case '\n':
      out += "\\n";
      return;
    case '\\':
      out += "\\\\";
      return;
    case '"':
      out += "\\\"";
      return;
    default:
      if (printable(static_cast<UChar32>(c))) {
        utf8::append_char(out, c);
      } else {
        out += fmt::format("\\u{{{:x}}}", static_cast<std::uint32_t>(c));
      }
  }
}

}  // namespace

std::string describe_bool(bool value) {
  return value ? "boolean `true`" : "boolean `false`";
}

std::string describe_u64(std::uint64_t value) {
  return fmt::format("integer `{}`", value);
}

std::string describe_i64(std::int64_t value) {
  return fmt::format("integer `{}`", value);
}

std::string describe_f64(double value) {
  return fmt::format("floating point `{}`", f64_text(value));
}

std::string describe_string(std::string_view text) {
  std::string out = "string \"";
  // next_char advances pos itself, so the loop has no increment.
  for (std::size_t pos = 0; pos < text.size();) append_escaped(out, utf8::next_char(text, pos));
  out += '"';
  return out;
}

std::string describe(const Scalar& scalar) {
  switch (scalar.kind) {
    case Kind::kBool:
      return describe_bool(scalar.boolean);
    case Kind::kNumber:
      // A number is described as the kind it was read as, with floating point as the fallback.
      if (scalar.number == NumberKind::kU64) return describe_u64(scalar.u);
      if (scalar.number == NumberKind::kI64) return describe_i64(scalar.i);
      return describe_f64(scalar.f);
    case Kind::kString:
      return describe_string(scalar.text);
    case Kind::kArray:
      return std::string(kDescribeSequence);
    case Kind::kObject:
      return std::string(kDescribeMap);
    // Null breaks out, so the return after the switch also covers any value outside the enum.
    case Kind::kNull:
      break;
  }
  return std::string(kDescribeNull);
}

std::string describe(ValueRef value) {
  return describe(scalar_of(value));
}

}  // namespace quor_core::json
