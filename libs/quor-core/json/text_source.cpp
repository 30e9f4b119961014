// The structural half of TextSource: values, containers, variants, skipping.
#include "quor-core/json/text_source.h"

#include <nlohmann/json.hpp>

#include "quor-core/json/parsed.h"
#include "quor-core/json/syntax_errors.h"
#include "quor-core/try.h"

namespace quor_core::json {

// Called after the top-level value: any byte but white space left over fails, pointed past that
// byte.
std::expected<void, JsonError> TextSource::finish() {
  if (skip_space()) return std::unexpected(error_after(syntax::kTrailingCharacters));
  return {};
}

JsonError TextSource::error(std::string text) {
  // error_here uses the current index, which is just past a scalar taken or at a peeked
  // container's bracket.
  return error_here(text);
}

std::expected<Kind, JsonError> TextSource::peek() {
  // skip_space consumes white space but leaves index_ on the value's first byte; the kind comes
  // from that byte alone, so a misspelt literal such as `nul` only fails when taken.
  const auto c = skip_space();
  if (!c) return std::unexpected(error_after(syntax::kEofValue));
  switch (*c) {
    case 'n':
      return Kind::kNull;
    case 't':
    case 'f':
      return Kind::kBool;
    case '"':
      return Kind::kString;
    case '[':
      return Kind::kArray;
    case '{':
      return Kind::kObject;
    default:
      if (*c == '-' || (*c >= '0' && *c <= '9')) return Kind::kNumber;
      return std::unexpected(error_after(syntax::kExpectedValue));
  }
}

std::expected<Scalar, JsonError> TextSource::take_scalar() {
  const Kind kind = TRY(peek());
  switch (kind) {
    case Kind::kNull:
      // peek checked the first letter; parse_ident checks the rest byte by byte.
      ++index_;
      TRY(parse_ident("ull"));
      return Scalar{};
    case Kind::kBool: {
      const bool value = text_[index_++] == 't';
      TRY(parse_ident(value ? "rue" : "alse"));
      return Scalar::of_bool(value);
    }
    case Kind::kNumber:
      return scan_number(/*skipping=*/false);
    case Kind::kString: {
      ++index_;
      const std::string_view text = TRY(scan_string(/*skipping=*/false));
      return Scalar::of_string(text);
    }
    case Kind::kArray:
    case Kind::kObject:
      break;
  }
  return std::unexpected(error_here(syntax::kExpectedValue));
}

std::expected<void, JsonError> TextSource::parse_value(DocumentBuilder& out) {
  const Kind kind = TRY(peek());
  // Taken after peek skipped white space, so each node's span starts at its first byte and ends at
  // index_ just past it.
  const std::size_t start = index_;
  if (kind == Kind::kArray) {
    TRY(enter_array());
    out.begin_array(start);
    while (TRY(next_element())) TRY(parse_value(out));
    TRY(leave_array());
    out.end_array(index_);
    return {};
  }
  if (kind == Kind::kObject) {
    TRY(enter_object());
    out.begin_object(start);
    std::string_view key;
    while (TRY(next_key(key))) {
      // The key's span runs from its opening quote, saved by next_key, to just past its closing
      // quote.
      out.add_key(key, key_start_, index_);
      TRY(enter_value());
      TRY(parse_value(out));
    }
    TRY(leave_object());
    out.end_object(index_);
    return {};
  }
  const Scalar scalar = TRY(take_scalar());
  switch (scalar.kind) {
    case Kind::kNull:
      out.add_null(start, index_);
      break;
    case Kind::kBool:
      out.add_bool(scalar.boolean, start, index_);
      break;
    case Kind::kString:
      out.add_string(scalar.text, start, index_);
      break;
    default:
      if (scalar.number == NumberKind::kU64) {
        out.add_u64(scalar.u, start, index_);
      } else if (scalar.number == NumberKind::kI64) {
        out.add_i64(scalar.i, start, index_);
      } else {
        out.add_f64(scalar.f, start, index_);
      }
  }
  return {};
}

std::expected<void, JsonError> TextSource::descend() {
  // Checked before the bracket is consumed, so the error points past it.
  if (--remaining_depth_ == 0) return std::unexpected(error_after(syntax::kRecursionLimit));
  ++index_;
  return {};
}

std::expected<void, JsonError> TextSource::enter_container() {
  TRY(descend());
  // One flag per open container, true until its first element or key is read; it spares that first
  // entry the comma.
  first_.push_back(true);
  return {};
}

std::expected<void, JsonError> TextSource::enter_array() {
  return enter_container();
}

std::expected<void, JsonError> TextSource::enter_object() {
  return enter_container();
}

std::expected<bool, JsonError> TextSource::next_element() {
  const auto c = skip_space();
  if (!c) return std::unexpected(error_after(syntax::kEofList));
  // The bracket is left for leave_array to consume.
  if (*c == ']') return false;
  if (first_.back()) {
    first_.back() = false;
    return true;
  }
  if (*c != ',') return std::unexpected(error_after(syntax::kExpectedListCommaOrEnd));
  ++index_;
  const auto next = skip_space();
  if (!next) return std::unexpected(error_after(syntax::kEofValue));
  // A comma followed by the closing bracket, as in `[1,]`, is a trailing comma.
  if (*next == ']') return std::unexpected(error_after(syntax::kTrailingComma));
  return true;
}

std::expected<void, JsonError> TextSource::leave_array() {
  // Depth and the flag are restored before anything else is checked.
  ++remaining_depth_;
  first_.pop_back();
  const auto c = skip_space();
  if (!c) return std::unexpected(error_after(syntax::kEofList));
  if (*c == ']') {
    ++index_;
    return {};
  }
  // Elements past the ones a record takes.
  if (*c == ',') {
    // For `[1,2,3]` read as two elements this fails with trailing characters; for `[1,2,]` with a
    // trailing comma.
    ++index_;
    if (skip_space() == ']') return std::unexpected(error_after(syntax::kTrailingComma));
  }
  return std::unexpected(error_after(syntax::kTrailingCharacters));
}

std::expected<bool, JsonError> TextSource::next_key(std::string_view& key) {
  auto c = skip_space();
  if (!c) return std::unexpected(error_after(syntax::kEofObject));
  if (*c == '}') return false;
  if (first_.back()) {
    first_.back() = false;
  } else if (*c == ',') {
    ++index_;
    c = skip_space();
  } else {
    return std::unexpected(error_after(syntax::kExpectedObjectCommaOrEnd));
  }
  // c is empty here only when the text ends right after a comma.
  if (!c) return std::unexpected(error_after(syntax::kEofValue));
  if (*c == '}') return std::unexpected(error_after(syntax::kTrailingComma));
  if (*c != '"') return std::unexpected(error_after(syntax::kKeyMustBeString));
  key_start_ = index_++;
  // A key with escapes is decoded into scratch_, so it stays valid only until the next string is
  // read.
  key = TRY(scan_string(/*skipping=*/false));
  return true;
}

std::expected<void, JsonError> TextSource::enter_value() {
  const auto c = skip_space();
  if (!c) return std::unexpected(error_after(syntax::kEofObject));
  if (*c != ':') return std::unexpected(error_after(syntax::kExpectedColon));
  ++index_;
  return {};
}

std::expected<void, JsonError> TextSource::leave_object() {
  ++remaining_depth_;
  first_.pop_back();
  const auto c = skip_space();
  if (!c) return std::unexpected(error_after(syntax::kEofObject));
  if (*c == '}') {
    ++index_;
    return {};
  }
  // Any comma left here counts as a trailing comma, whatever follows it.
  return std::unexpected(
      error_after(*c == ',' ? syntax::kTrailingComma : syntax::kTrailingCharacters));
}

// The record's error points past its closing bracket when that is next.
JsonError TextSource::record_error(Kind container, std::string text) {
  const auto c = skip_space();
  // Only the matching closing bracket is consumed, so the position lands past it; otherwise the
  // index stays at the next byte.
  if (c == (container == Kind::kArray ? ']' : '}')) ++index_;
  return error_here(text);
}

// Passes over one value without building it, keeping the open brackets on
// a stack rather than recursing, so any depth is fine.
std::expected<void, JsonError> TextSource::skip_value() {
  // Each byte is '[' or '{'; its length is the current depth, and no depth limit applies while
  // skipping.
  std::string open;  // brackets of the containers around the current value
  while (true) {
    const Kind kind = TRY(peek());
    bool opened = false;
    if (kind == Kind::kArray || kind == Kind::kObject) {
      // Brackets are pushed without descend, so remaining_depth_ and first_ are untouched.
      open.push_back(text_[index_++]);
      opened = true;
    } else if (kind == Kind::kString) {
      ++index_;
      // A skipped string has its escapes checked but is neither decoded nor checked as UTF-8.
      TRY(scan_string(/*skipping=*/true));
    } else if (kind == Kind::kNumber) {
      TRY(scan_number(/*skipping=*/true));
    } else {
      TRY(take_scalar());
    }
    if (open.empty()) return {};
    // After a value: close finished containers until a comma or a new
    // element follows. Right after an opening bracket no comma is allowed.
    bool after_value = !opened;
    while (true) {
      const auto d = skip_space();
      const char frame = open.back();
      if (!d) {
        return std::unexpected(error_after(frame == '[' ? syntax::kEofList : syntax::kEofObject));
      }
      // Right after an opening bracket a comma is not taken here; the loop breaks and the next
      // peek or key read rejects it.
      if (*d == ',' && after_value) {
        ++index_;
        break;
      }
      // Right after an opening bracket, anything but its closer starts the first entry; after a
      // value only the closer is allowed.
      if (*d != (frame == '[' ? ']' : '}')) {
        if (!after_value) break;
        return std::unexpected(error_after(frame == '[' ? syntax::kExpectedListCommaOrEnd
                                                        : syntax::kExpectedObjectCommaOrEnd));
      }
      ++index_;
      open.pop_back();
      if (open.empty()) return {};
      after_value = true;
    }
    // Inside an object, each entry after a comma or an opening brace starts with a key and a
    // colon.
    if (open.back() == '{') TRY(skip_entry_key());
  }
}

// A key is skipped like any string, then enter_value requires the colon.
std::expected<void, JsonError> TextSource::skip_entry_key() {
  const auto c = skip_space();
  if (!c) return std::unexpected(error_after(syntax::kEofObject));
  if (*c != '"') return std::unexpected(error_after(syntax::kKeyMustBeString));
  ++index_;
  TRY(scan_string(/*skipping=*/true));
  return enter_value();
}

std::expected<void, JsonError> TextSource::take_any(nlohmann::json& out) {
  DocumentBuilder builder;
  // The value is built in full first, so parse_value's syntax and depth checks apply before out is
  // assigned.
  TRY(parse_value(builder));
  const Document doc = std::move(builder).finish();
  out = to_parsed(doc.root());
  return {};
}

// An enumeration: its name as a string, or an object {"name": null}.
std::expected<std::size_t, JsonError> TextSource::take_variant(
    std::span<const std::string_view> names) {
  const auto c = skip_space();
  if (!c) return std::unexpected(error_after(syntax::kEofValue));
  // The first byte is a quote here, so the empty expected text is never reported.
  if (*c == '"') return take_variant_name(names, "");
  if (*c != '{') return std::unexpected(error_after(syntax::kExpectedValue));
  // The object form counts as one nesting level while open; descend also consumes the '{'.
  TRY(descend());
  const std::size_t index = TRY(take_variant_name(names, "variant identifier"));
  TRY(enter_value());
  TRY(take_unit());
  ++remaining_depth_;
  const auto close = skip_space();
  if (!close) return std::unexpected(error_here(syntax::kEofObject));
  // These errors use error_here, pointing at the byte found rather than past it; a second entry as
  // in `{"a":null,"b":null}` fails as expected value.
  if (*close != '}') return std::unexpected(error_here(syntax::kExpectedValue));
  ++index_;
  return index;
}

std::expected<std::size_t, JsonError> TextSource::take_variant_name(
    std::span<const std::string_view> names, std::string_view expected) {
  const Kind kind = TRY(peek());
  // A scalar of another kind is taken and described; a container is named by its kind only.
  if (kind != Kind::kString) return std::unexpected(wrong_type(*this, kind, expected));
  const Scalar name = TRY(take_scalar());
  for (std::size_t i = 0; i < names.size(); ++i) {
    // Linear search, first match wins: with names {"a", "b"}, `"b"` yields 1.
    if (names[i] == name.text) return i;
  }
  // The error points just past the unknown name's closing quote.
  return std::unexpected(error_here(unknown_variant(name.text, names)));
}

std::expected<void, JsonError> TextSource::take_unit() {
  const Kind kind = TRY(peek());
  // Only null is accepted as the variant's content.
  if (kind != Kind::kNull) return std::unexpected(wrong_type(*this, kind, "unit"));
  TRY(take_scalar());
  return {};
}

}  // namespace quor_core::json
