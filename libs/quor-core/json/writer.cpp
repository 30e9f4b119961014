/*
 * Quotes a string for JSON. The text is first made valid UTF-8 by to_lossy, and then each byte of
 * the result is escaped or copied.
 */
#include "quor-core/json/writer.h"

#include "quor-core/text/utf8.h"

namespace quor_core::json {
namespace {

void append_control(std::string& out, unsigned char c) {
  static constexpr char kHex[] = "0123456789abcdef";
  switch (c) {
    case '\b':
      out += "\\b";
      return;
    case '\f':
      out += "\\f";
      return;
    case '\n':
      out += "\\n";
      return;
    case '\r':
      out += "\\r";
      return;
    case '\t':
      out += "\\t";
      return;
    default:
      out += "\\u00";
      out += kHex[c >> 4];
      out += kHex[c & 0xF];
  }
}

}  // namespace

void append_string(std::string& out, std::string_view text) {
  out += '"';
  for (const char c : utf8::to_lossy(text)) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (byte < 0x20) {
      append_control(out, byte);
    } else {
      // Bytes of 0x80 and above pass unchanged, since the lossy text is already UTF-8.
      out += c;
    }
  }
  out += '"';
}

}  // namespace quor_core::json
