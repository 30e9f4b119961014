#include "store-google/page_data.h"

#include <utility>

#include "quor-core/json/syntax_errors.h"
#include "quor-core/json/text_source.h"
#include "quor-core/text/utf8.h"
#include "quor-core/try.h"

namespace store_google {
namespace json = quor_core::json;

namespace {

constexpr std::string_view kCallStart = "AF_initDataCallback(";
constexpr std::string_view kKeyStart = "key: '";
constexpr std::string_view kDataStart = "data:";
// A key's closing apostrophe lies among the bytes after kKeyStart, so a key
// holds at most kKeyReach - 1 bytes.
constexpr std::size_t kKeyReach = 32;
// "data:" must start this close to the call's opening parenthesis. Every
// scan before it is bounded by the same reach, so a hostile page costs a
// fixed amount of work per call.
constexpr std::size_t kDataReach = 256;

// `text` without the Unicode white space it starts with, looking at no more
// than kDataReach bytes: anything pushed further is skipped later anyway.
std::string_view skip_leading_space(std::string_view text) {
  const std::string_view window = text.substr(0, kDataReach);
  const std::string_view trimmed = quor_core::utf8::trim_white_space(window);
  return text.substr(static_cast<std::size_t>(trimmed.data() - window.data()));
}

bool is_json_space(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

bool is_continuation_byte(char c) {
  return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

// The key of `{key: '...'`, or nothing when the call does not start so.
std::optional<std::string_view> read_key(std::string_view rest) {
  rest = skip_leading_space(rest);
  if (!rest.starts_with('{')) return std::nullopt;
  rest = skip_leading_space(rest.substr(1));
  if (!rest.starts_with(kKeyStart)) return std::nullopt;
  rest.remove_prefix(kKeyStart.size());
  if (rest.size() > kKeyReach && is_continuation_byte(rest[kKeyReach])) return std::nullopt;
  const std::size_t close = rest.substr(0, kKeyReach).find('\'');
  if (close == std::string_view::npos) return std::nullopt;
  return rest.substr(0, close);
}

// Only a string, array or object ends itself; a number or literal must be
// followed by a byte that could close or separate it.
bool ends_cleanly(std::string_view payload, std::size_t end) {
  static constexpr std::string_view kSelfDelimited = "\"[{";
  static constexpr std::string_view kAfterValue = " \t\n\r\"[]{},:";
  return kSelfDelimited.find(payload.front()) != std::string_view::npos || end == payload.size() ||
         kAfterValue.find(payload[end]) != std::string_view::npos;
}

// One JSON value from the start of `payload`; what follows it is not read.
std::expected<json::Document, json::JsonError> parse_leading_value(std::string_view payload) {
  json::TextSource source(payload);
  json::DocumentBuilder builder;
  TRY(source.parse_value(builder));
  json::Document document = std::move(builder).finish();
  const std::size_t end = document.root().end();
  if (!ends_cleanly(payload, end)) {
    // A scalar spans one line from the payload's start; the fault is
    // reported one past its end.
    return std::unexpected(
        json::JsonError{std::string(json::syntax::kTrailingCharacters), 1, end + 1});
  }
  return document;
}

}  // namespace

std::expected<std::optional<PageDataBlock>, PageDataError> next_data_block(std::string_view rest) {
  const std::optional<std::string_view> key = read_key(rest);
  if (!key) return std::nullopt;
  const std::size_t data_at = rest.substr(0, kDataReach - 1 + kDataStart.size()).find(kDataStart);
  if (data_at == std::string_view::npos) return std::nullopt;

  std::string_view payload = rest.substr(data_at + kDataStart.size());
  while (!payload.empty() && is_json_space(payload.front())) payload.remove_prefix(1);
  if (payload.empty()) {
    return std::unexpected(PageDataError::Decode{std::string(*key), "empty payload"});
  }
  auto data = parse_leading_value(payload);
  if (!data) {
    return std::unexpected(PageDataError::Decode{std::string(*key), data.error().message()});
  }
  return PageDataBlock{std::string(*key), *std::move(data)};
}

std::expected<std::vector<PageDataBlock>, PageDataError> extract_data_blocks(
    std::string_view page, std::string_view label) {
  std::vector<PageDataBlock> blocks;
  for (std::size_t at = page.find(kCallStart); at != std::string_view::npos;
       at = page.find(kCallStart, at)) {
    at += kCallStart.size();
    auto block = TRY(next_data_block(page.substr(at)));
    if (block) blocks.push_back(*std::move(block));
  }
  if (blocks.empty()) return std::unexpected(PageDataError::NoBlocks{std::string(label)});
  return blocks;
}

std::expected<json::ValueRef, PageDataError> choose_data_block(
    const std::vector<PageDataBlock>& blocks, std::string_view preferred_key, StructureTest test,
    std::string_view label) {
  for (const PageDataBlock& block : blocks) {
    if (block.key == preferred_key && test(block.data.root())) return block.data.root();
  }
  for (const PageDataBlock& block : blocks) {
    if (test(block.data.root())) return block.data.root();
  }
  return std::unexpected(PageDataError::NoStructure{std::string(label)});
}

}  // namespace store_google
