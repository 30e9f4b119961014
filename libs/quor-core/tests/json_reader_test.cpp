/*
 * Exercises the JSON reader on three paths. parse builds a document that keeps every entry in text
 * order, with byte ranges and number kinds. read_text reads a record straight from text, and
 * read_parsed reads one from an already parsed nlohmann::json value. Each record type gives its
 * field table through a json_record overload; a field's Presence and the descriptor's
 * deny_unknown_fields flag decide what input is refused. Errors from text carry a line and column,
 * errors from a parsed value carry none, and expected messages are compared word for word.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "quor-core/json/parse.h"
#include "quor-core/json/parsed.h"
#include "quor-core/json/record.h"
#include "quor-core/json/store_names.h"

namespace quor_core {
namespace {

// A record with one field of each presence and the main value kinds.
struct Probe {
  std::string name;
  std::uint8_t level = 0;
  std::optional<std::uint32_t> count;
  // A record without store ends up with Store::Apple, since the field is kDefaulted; the
  // array-form read of ["m",2,9] below relies on this.
  Store store = Store::Apple;
  nlohmann::json extra;
};

// Each record type supplies its table through an overload like this one, chosen by the Tag<T>
// parameter. The static constexpr table and descriptor last for the whole program, so the returned
// reference never dangles.
const json::RecordDescriptor& json_record(json::Tag<Probe>) {
  // Table order is also the element order of the array form, and in that form only trailing
  // kDefaulted fields may be left off. So ["n",1] is refused with invalid length 2, while
  // ["n",1,null] reads. In object form the optional count may simply be absent, but a missing name
  // or level is reported.
  static constexpr json::Field kFields[] = {
      json::field<&Probe::name>("name"),
      json::field<&Probe::level>("level"),
      json::field<&Probe::count>("count"),
      json::field<&Probe::store>("store", json::Presence::kDefaulted),
      json::field<&Probe::extra>("extra", json::Presence::kDefaulted),
  };
  // The first string names the record in messages such as expected struct Probe with 5 elements,
  // where 5 is the size of kFields.
  static constexpr json::RecordDescriptor kRecord{"struct Probe", kFields};
  return kRecord;
}

// A leading field that may be left off the array form, then one that may not.
struct Pair {
  std::optional<std::vector<std::string>> items;
  std::optional<bool> flag;
};

// The length in an invalid length message is the index of the first required field that is
// missing. For Pair that is flag at index 1, so both [] and [null] report 1; for Probe, ["n",1]
// reports 2 and [] reports 0.
const json::RecordDescriptor& json_record(json::Tag<Pair>) {
  static constexpr json::Field kFields[] = {
      json::field<&Pair::items>("items", json::Presence::kDefaulted),
      json::field<&Pair::flag>("flag"),
  };
  static constexpr json::RecordDescriptor kRecord{"struct Pair", kFields};
  return kRecord;
}

struct Config {
  std::optional<std::string> server_url;
  std::optional<std::string> proxy;
};

const json::RecordDescriptor& json_record(json::Tag<Config>) {
  static constexpr json::Field kFields[] = {
      json::field<&Config::server_url>("serverUrl"),
      json::field<&Config::proxy>("proxy"),
  };
  // deny_unknown_fields turns an unrecognised key into an error instead of a skipped member.
  // Matching is exact, so Proxy does not match proxy.
  static constexpr json::RecordDescriptor kRecord{"struct FileConfig", kFields,
                                                  /*deny_unknown_fields=*/true};
  return kRecord;
}

// Turns a result into the text the tables compare: empty on success, otherwise the error's
// message, so an empty expectation means the input must read.
template <typename T>
std::string message_of(const std::expected<T, json::JsonError>& result) {
  return result ? "" : result.error().message();
}

// kParse checks bare syntax through json::parse; kProbe reads a Probe with read_text, which adds
// field and type errors on top.
enum Reader { kParse, kProbe };

// Lines start at 1, and the column counts bytes on the line up to and including the last byte
// read. So "" fails at column 0, "x" at column 1, and in "[1,]" the trailing comma is reported at
// column 4, on the closing bracket. A newline starts the next line at column 0, a carriage return
// before it stays on the old line, and a byte order mark is not skipped.
TEST(JsonReader, TextErrorsCarryTextsAndPositions) {
  struct Case {
    Reader reader;
    std::string input;
    std::string message;  // empty: reads
  };
  // Known fields and skipped members follow different rules. A repeated known field is refused,
  // but repeats inside extra or an unknown member are kept. A skipped member may nest 200 deep and
  // hold an exponent that would overflow. When extra is read, the depth limit of 128 also counts
  // the enclosing object, which is why 127 brackets there fail at column 157.
  const std::vector<Case> cases = {
      {kParse, "", "EOF while parsing a value at line 1 column 0"},
      {kParse, "\n\n  ", "EOF while parsing a value at line 3 column 2"},
      {kParse, "\xef\xbb\xbf{}", "expected value at line 1 column 1"},
      {kParse, "x", "expected value at line 1 column 1"},
      {kParse, "[1,]", "trailing comma at line 1 column 4"},
      {kParse, "[1 2]", "expected `,` or `]` at line 1 column 4"},
      {kParse, "{\"a\" 1}", "expected `:` at line 1 column 6"},
      {kParse, "{\"a\":1", "EOF while parsing an object at line 1 column 6"},
      {kParse, "{\"a\":1,}", "trailing comma at line 1 column 8"},
      {kParse, "{\"a\":1 \"b\":2}", "expected `,` or `}` at line 1 column 8"},
      {kParse, "{1:2}", "key must be a string at line 1 column 2"},
      {kParse, "{\"a\":1}x", "trailing characters at line 1 column 8"},
      {kParse, "nulx", "expected ident at line 1 column 4"},
      {kParse, "tru", "EOF while parsing a value at line 1 column 3"},
      {kParse, "\"abc", "EOF while parsing a string at line 1 column 4"},
      {kParse, "\"a\\x\"", "invalid escape at line 1 column 4"},
      {kParse, "\"\\u12\"", "EOF while parsing a string at line 1 column 6"},
      {kParse, "\"\\u12G4\"", "invalid escape at line 1 column 7"},
      {kParse, "\"\\uD800\"", "unexpected end of hex escape at line 1 column 8"},
      {kParse, "\"\\uD800x\"", "unexpected end of hex escape at line 1 column 8"},
      {kParse, "\"\\uDC00\"", "lone leading surrogate in hex escape at line 1 column 7"},
      {kParse, "\"\\uD800\\u0041\"", "lone leading surrogate in hex escape at line 1 column 13"},
      {kParse, "\"a\x01b\"",
       "control character (\\u0000-\\u001F) found while parsing a string at line 1 column 3"},
      {kParse, "\"a\nb\"",
       "control character (\\u0000-\\u001F) found while parsing a string at line 2 column 0"},
      {kParse, "01", "invalid number at line 1 column 2"},
      {kParse, "-", "EOF while parsing a value at line 1 column 1"},
      {kParse, "-a", "invalid number at line 1 column 2"},
      {kParse, "1.", "EOF while parsing a value at line 1 column 2"},
      {kParse, "1.x", "invalid number at line 1 column 3"},
      {kParse, "1e", "EOF while parsing a value at line 1 column 2"},
      {kParse, "1e400", "number out of range at line 1 column 5"},
      {kParse, "1e99999999999", "number out of range at line 1 column 12"},
      {kParse, "[1,2]\n  3", "trailing characters at line 2 column 3"},
      {kParse, "{\"a\":\n [1,\n  2,\n  x]}", "expected value at line 4 column 3"},
      {kParse, std::string(128, '[') + std::string(128, ']'),
       "recursion limit exceeded at line 1 column 128"},
      {kProbe, "{\"name\":\"n\"}", "missing field `level` at line 1 column 12"},
      {kProbe, "{\"name\":5,\"level\":1}",
       "invalid type: integer `5`, expected a string at line 1 column 9"},
      {kProbe, "{\"name\":null,\"level\":1}",
       "invalid type: null, expected a string at line 1 column 12"},
      {kProbe, "{\"name\":\"n\",\"level\":256}",
       "invalid value: integer `256`, expected u8 at line 1 column 23"},
      {kProbe, "{\"name\":\"n\",\"level\":-1}",
       "invalid value: integer `-1`, expected u8 at line 1 column 22"},
      {kProbe, "{\"name\":\"n\",\"level\":2.0}",
       "invalid type: floating point `2.0`, expected u8 at line 1 column 23"},
      {kProbe, "{\"name\":\"n\",\"level\":\"3\"}",
       "invalid type: string \"3\", expected u8 at line 1 column 23"},
      {kProbe, "{\"name\":\"n\",\"level\":[1]}",
       "invalid type: sequence, expected u8 at line 1 column 20"},
      {kProbe, "{\"name\":\"n\",\"level\":{}}",
       "invalid type: map, expected u8 at line 1 column 20"},
      {kProbe, "{\"name\":\"n\",\"level\":1,\"count\":4294967296}",
       "invalid value: integer `4294967296`, expected u32 at line 1 column 40"},
      {kProbe, "{\"name\":\"n\",\"name\":\"m\",\"level\":1}",
       "duplicate field `name` at line 1 column 18"},
      {kProbe, "{\"name\" : \"n\" , \"name\" : \"m\",\"level\":1}",
       "duplicate field `name` at line 1 column 23"},
      {kProbe, "{\"name\":\"n\",\"level\":1,\"x\":[1,]}", "expected value at line 1 column 30"},
      {kProbe, "{\"name\":\"n\",\"level\":1,\"x\":\"a\x01\"}",
       "control character (\\u0000-\\u001F) found while parsing a string at line 1 column 28"},
      {kProbe, "{\"name\":\"n\",\"level\":1,\"x\":1.}", "invalid number at line 1 column 29"},
      {kProbe, "{\"name\":\"n\",\"level\":1,\"extra\":\"\\uD800\"}",
       "unexpected end of hex escape at line 1 column 38"},
      {kProbe, "{\"name\":5, \"level\": x}",
       "invalid type: integer `5`, expected a string at line 1 column 9"},
      {kProbe, "{\"level\":300, \"name\":5}",
       "invalid value: integer `300`, expected u8 at line 1 column 12"},
      {kProbe, "{\"name\":\"n\",\"level\":1,\"store\":\"ios\"}",
       "unknown variant `ios`, expected `apple` or `google` at line 1 column 35"},
      {kProbe, "{\"name\":\"n\",\"level\":1,\"store\":{\"google\":{}}}",
       "invalid type: map, expected unit at line 1 column 40"},
      {kProbe, "{\"name\":\"n\",\"level\":1,\"store\":{\"google\":1}}",
       "invalid type: integer `1`, expected unit at line 1 column 41"},
      {kProbe, "{\"name\":\"n\",\"level\":1,\"store\":{\"google\":null,\"apple\":null}}",
       "expected value at line 1 column 44"},
      {kProbe, "{\"name\":\"n\",\"level\":1,\"store\":{}}", "expected value at line 1 column 32"},
      {kProbe, "{\"name\":\"n\",\"level\":1,\"store\":{5:null}}",
       "invalid type: integer `5`, expected variant identifier at line 1 column 32"},
      {kProbe, "{\"name\":\"n\",\"level\":1,\"store\":5}", "expected value at line 1 column 31"},
      {kProbe, "[\"n\"]",
       "invalid length 1, expected struct Probe with 5 elements at line 1 column 5"},
      {kProbe, "[\"n\",1,2,\"apple\",{},9]", "trailing characters at line 1 column 21"},
      {kProbe, "[\"n\",1,2,\"apple\",{},]", "trailing comma at line 1 column 21"},
      {kProbe, "\"str\"", "invalid type: string \"str\", expected struct Probe at line 1 column 5"},
      {kProbe, "[]", "invalid length 0, expected struct Probe with 5 elements at line 1 column 2"},
      {kProbe,
       "{\"name\":\"n\",\"level\":"
       "\"a\\\"b\\\\c\\n\\t\\r\\u0000\\u0007\\u007f\\u00e9\\u0301\\u200b\\u00a0 '\\ud83d\\ude00\"}",
       "invalid type: string \"a\\\"b\\\\c\\n\\t\\r\\0\\u{7}\\u{7f}é\\u{301}\\u{200b}\\u{a0} '😀\", "
       "expected u8 at line 1 column 91"},
      {kProbe, "{\"name\":\"n\",\"level\":1e20}",
       "invalid type: floating point `1e20`, expected u8 at line 1 column 24"},
      {kProbe, "{\"name\":\"n\",\"level\":-0}",
       "invalid type: floating point `-0.0`, expected u8 at line 1 column 22"},
      {kProbe, "{\"name\":\"n\",\"level\":18446744073709551616}",
       "invalid type: floating point `1.8446744073709552e19`, expected u8 at line 1 column 40"},
      {kProbe, "{\r\n\"name\":\"n\",\r\n\"level\":\"x\"}",
       "invalid type: string \"x\", expected u8 at line 3 column 11"},
      {kProbe,
       "{\"name\":\"n\",\"level\":1,\"extra\":" + std::string(127, '[') + std::string(127, ']') +
           "}",
       "recursion limit exceeded at line 1 column 157"},
      {kProbe,
       "{\"name\":\"n\",\"level\":1,\"x\":" + std::string(200, '[') + std::string(200, ']') + "}",
       ""},
      {kProbe, "{\"name\":\"n\",\"level\":1}  \n ", ""},
      // A skipped member's exponent beyond 32 bits is passed over.
      {kProbe, "{\"name\":\"n\",\"x\":9E99900000000000,\"level\":1}", ""},
      {kProbe, "{\"name\":\"n\",\"x\":[1e-99999999999],\"level\":1}", ""},
      {kProbe, "{\"name\":\"n\",\"x\":9E99900000000000m,\"level\":1}",
       "expected `,` or `}` at line 1 column 33"},
      {kProbe, "[\"n\",1,null,\"google\",{\"a\":1,\"a\":[2]}]", ""},
  };
  // Reading stops at the first error in text order, whatever the field order. {"name":5, "level":
  // x} reports the type mismatch before the later bad token is reached, and {"level":300,
  // "name":5} reports level because it comes first.
  for (const Case& c : cases) {
    const std::string got = c.reader == kParse ? message_of(json::parse(c.input))
                                               : message_of(json::read_text<Probe>(c.input));
    EXPECT_EQ(got, c.message) << c.input;
  }
}

// read_text_within_nesting keeps the smaller of the caller's limit and the fixed limit of 128. A
// limit of 2 admits [[]] and refuses a third bracket, an enclosing object counts as a level, and
// asking for 1000 still fails at 128.
TEST(JsonReader, AReaderMayAskForLessNestingButNeverMore) {
  const auto nested = [](std::size_t depth) {
    return std::string(depth, '[') + std::string(depth, ']');
  };
  struct Case {
    std::string input;
    std::size_t max_nesting;
    std::string message;
  };
  const Case cases[] = {
      {nested(2), 2, ""},
      {nested(3), 2, "recursion limit exceeded at line 1 column 3"},
      {"{\"a\":" + nested(2) + "}", 2, "recursion limit exceeded at line 1 column 7"},
      {nested(128), 1000, "recursion limit exceeded at line 1 column 128"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(message_of(json::read_text_within_nesting<nlohmann::json>(c.input, c.max_nesting)),
              c.message)
        << c.input;
  }
}

// With nothing left of the text, read_parsed reports errors in the parsed value's key order, so
// {"level":1.0,"name":5} reports level. A parsed {"apple":{}} counts as a unit, unlike
// {"google":{}} in text. An over-long array is reported as invalid length rather than as trailing
// characters.
TEST(JsonReader, ParsedErrorsCarryNoPosition) {
  struct Case {
    std::string input;  // parsed before reading: keys unique, in byte order
    std::string message;
  };
  const std::vector<Case> cases = {
      {R"({"name":"n","level":1})", ""},
      {R"({})", "missing field `name`"},
      {R"({"level":1.0,"name":5})", "invalid type: floating point `1.0`, expected u8"},
      {R"({"name":"n","level":1,"store":{"apple":null}})", ""},
      {R"({"name":"n","level":1,"store":{"apple":{}}})", ""},
      {R"({"name":"n","level":1,"store":{"apple":1}})", "invalid type: integer `1`, expected unit"},
      {R"({"name":"n","level":1,"store":{"apple":[]}})", "invalid type: sequence, expected unit"},
      {R"({"name":"n","level":1,"store":{}})",
       "invalid value: map, expected map with a single key"},
      {R"({"name":"n","level":1,"store":{"apple":null,"google":null}})",
       "invalid value: map, expected map with a single key"},
      {R"({"name":"n","level":1,"store":0})", "invalid type: integer `0`, expected string or map"},
      {R"({"name":"n","level":1,"store":null})", "invalid type: null, expected string or map"},
      {R"({"name":"n","level":1,"store":"Apple"})",
       "unknown variant `Apple`, expected `apple` or `google`"},
      {R"({"name":"n","level":1,"store":{"Apple":1}})",
       "unknown variant `Apple`, expected `apple` or `google`"},
      {R"({"name":"n","level":1,"count":4294967295})", ""},
      {R"({"name":"n","level":1,"count":4294967296})",
       "invalid value: integer `4294967296`, expected u32"},
      {R"({"name":"n","level":1,"count":-1})", "invalid value: integer `-1`, expected u32"},
      {R"({"name":"n","level":1,"count":2.0})", "invalid type: floating point `2.0`, expected u32"},
      {R"({"name":"n","level":1,"count":"3"})", "invalid type: string \"3\", expected u32"},
      {R"({"name":"n","level":1,"count":null})", ""},
      {R"(["n",1])", "invalid length 2, expected struct Probe with 5 elements"},
      {R"(["n",1,null])", ""},
      {R"(["n",1,null,"apple",null,5,6,7])", "invalid length 8, expected 5 elements in sequence"},
      {R"("x")", "invalid type: string \"x\", expected struct Probe"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(message_of(json::read_parsed<Probe>(nlohmann::json::parse(c.input))), c.message)
        << c.input;
  }
  // A leading field left off the array form still counts in the position.
  EXPECT_EQ(message_of(json::read_parsed<Pair>(nlohmann::json::array())),
            "invalid length 1, expected struct Pair with 2 elements");
  EXPECT_EQ(message_of(json::read_parsed<Pair>(nlohmann::json::parse(R"([["a"],true,1])"))),
            "invalid length 3, expected 2 elements in sequence");
  EXPECT_EQ(message_of(json::read_parsed<Pair>(nlohmann::json::parse(R"([null])"))),
            "invalid length 1, expected struct Pair with 2 elements");
}

// The object form reads keys in any order and passes over x with its nested content. count:null
// leaves count empty, and store in its single-key map form selects Store::Google.
TEST(JsonReader, ReadsBothFormsAndSkipsUnknownKeys) {
  const auto object = json::read_text<Probe>(
      R"({"x":{"deep":[1,{"z":null}]},"level":7,"name":"n","count":null,"store":{"google":null},)"
      R"("extra":{"k":1,"k":[true]}})");
  ASSERT_TRUE(object) << object.error().message();
  EXPECT_EQ(object->name, "n");
  EXPECT_EQ(object->level, 7);
  EXPECT_FALSE(object->count);
  EXPECT_EQ(object->store, Store::Google);
  EXPECT_EQ(object->extra, nlohmann::json::parse(R"({"k":[true]})"));  // the last one kept

  // Each inner array fills fields in table order; the first one stops after count, so store and
  // extra keep their defaults.
  const auto array = json::read_text<std::vector<Probe>>(R"([["m",2,9], ["o",3,null,"google"]])");
  ASSERT_TRUE(array) << array.error().message();
  ASSERT_EQ(array->size(), 2u);
  EXPECT_EQ((*array)[0].count, 9u);
  EXPECT_EQ((*array)[0].store, Store::Apple);  // defaulted
  EXPECT_EQ((*array)[1].store, Store::Google);
}

// With deny_unknown_fields the array form also refuses a third element, reporting trailing
// characters at column 10, where "c" begins.
TEST(JsonReader, RefusesUnknownKeysWhenAsked) {
  EXPECT_EQ(message_of(json::read_text<Config>(R"({"proxy":"x","Proxy":"y"})")),
            "unknown field `Proxy`, expected `serverUrl` or `proxy` at line 1 column 20");
  EXPECT_EQ(message_of(json::read_text<Config>(R"(["a","b","c"])")),
            "trailing characters at line 1 column 10");
  // In array form, null for proxy leaves it empty while server_url takes the first element.
  const auto config = json::read_text<Config>(R"(["https://x/", null])");
  ASSERT_TRUE(config);
  EXPECT_EQ(config->server_url, "https://x/");
}

// parse keeps each entry, repeats included, in text order, and start() and end() are byte offsets
// into the source text. number_kind sorts numbers: 1 is kU64, -2 is kI64, and 2.0, -0 and 2^64
// (too big for u64) are kF64.
TEST(JsonDocument, KeepsEntriesInOrderWithRangesAndNumberKinds) {
  const std::string text =
      R"({"b": [1, -2, 2.0, -0, 18446744073709551616], "a": "x\u00e9", "b": null})";
  const auto doc = json::parse(text);
  ASSERT_TRUE(doc) << doc.error().message();
  std::vector<std::string> keys;
  for (const json::Entry entry : doc->root().entries()) {
    keys.emplace_back(entry.key.as_string());
  }
  EXPECT_EQ(keys, (std::vector<std::string>{"b", "a", "b"}));
  const json::Entry first = *doc->root().entries().begin();
  EXPECT_EQ(text.substr(first.value.start(), first.value.end() - first.value.start()),
            "[1, -2, 2.0, -0, 18446744073709551616]");
  std::vector<json::NumberKind> kinds;
  for (const json::ValueRef n : first.value.elements()) kinds.push_back(n.number_kind());
  using enum json::NumberKind;
  EXPECT_EQ(kinds, (std::vector<json::NumberKind>{kU64, kI64, kF64, kF64, kF64}));

  // As a parsed value the last of a repeated key wins and keys sort.
  EXPECT_EQ(json::to_parsed(doc->root()).dump(), R"({"a":"xé","b":null})");
  // from_parsed builds a document from an nlohmann::json value, and to_parsed turns it back with
  // keys sorted, so a parsed value round-trips.
  const auto back = json::from_parsed(nlohmann::json::parse(R"({"z":[{"y":-3}],"a":1.5})"));
  EXPECT_EQ(json::to_parsed(back.root()).dump(), R"({"a":1.5,"z":[{"y":-3}]})");
}

}  // namespace
}  // namespace quor_core
