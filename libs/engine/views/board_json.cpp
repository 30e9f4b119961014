/*
 * Writes the board's JSON text straight into one string, using ObjectText and small append helpers
 * instead of building a value tree. board_json_text reserves the estimated size once, then writes
 * the top-level keys. Cells go through append_cell_json, while markets and the project card are
 * dumped from their own nlohmann values. ObjectText only inserts braces, commas and colons. Every
 * caller must therefore write keys already in byte order so the text matches the value writers'
 * output.
 */
#include "engine/views/board_json.h"

#include <charconv>
#include <concepts>

#include <nlohmann/json.hpp>

#include "engine/base/json_text.h"
#include "engine/base/json_writers.h"
#include "engine/settings/settings.h"
#include "quor-core/json/writer.h"
#include "storage/day.h"
#include "storage/enum_column.h"

namespace engine::views {
namespace {

// One object's members. Keys are given in byte order, the order the value
// writers' objects have.
class ObjectText {
 public:
  // The opening brace is written at construction, so an ObjectText must be created exactly where
  // its object belongs and closed before anything follows it at the same level.
  explicit ObjectText(std::string& out) : out_(out) { out_ += '{'; }
  // Starts a member; its value follows in the buffer.
  std::string& key(std::string_view name) {
    // Every key but the first is preceded by a comma. The caller must then write exactly one value
    // into the returned buffer.
    if (!first_) out_ += ',';
    first_ = false;
    quor_core::json::append_string(out_, name);
    out_ += ':';
    return out_;
  }
  // Nothing closes the object automatically; skipping close leaves the text unbalanced.
  void close() { out_ += '}'; }

 private:
  // The buffer is held by reference, so the ObjectText must not outlive it.
  std::string& out_;
  bool first_ = true;
};

void append_number(std::string& out, std::integral auto value) {
  // Twenty-four characters fit the longest decimal form of any 64-bit integer, which is 20
  // characters including a sign.
  char digits[24];
  const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
  out.append(digits, end);
}

void append_string(std::string& out, std::string_view text) {
  quor_core::json::append_string(out, text);
}

void append_bool(std::string& out, bool value) {
  out += value ? "true" : "false";
}

template <typename T>
void append_optional(std::string& out, const std::optional<T>& value) {
  // An empty optional becomes null. A present value goes through append_number, so T must be
  // integral.
  if (value) {
    append_number(out, *value);
  } else {
    out += "null";
  }
}

// A JSON array of `items`, each written by `append_item`.
template <typename T, typename Append>
void append_array(std::string& out, const std::vector<T>& items, Append append_item) {
  out += '[';
  for (std::size_t i = 0; i < items.size(); ++i) {
    // Commas go only between items, so an empty vector writes [].
    if (i > 0) out += ',';
    append_item(out, items[i]);
  }
  out += ']';
}

// Records that keep their own value writer, small beside the rows.
void append_value(std::string& out, const nlohmann::json& value) {
  // dump() with no indent gives the compact form the rest of the text uses.
  out += value.dump();
}

void append_point(std::string& out, const Point& point) {
  ObjectText o(out);
  append_string(o.key("day"), storage::format_day(point.day));
  append_optional(o.key("difficulty"), point.difficulty);
  append_optional(o.key("rank"), point.rank);
  append_optional(o.key("volume"), point.volume);
  o.close();
}

void append_popularity(std::string& out, const std::optional<CellPopularity>& popularity) {
  if (!popularity) {
    out += "null";
    return;
  }
  ObjectText o(out);
  // raw passes through whole_number because append_number takes integers only.
  append_number(o.key("raw"), whole_number(popularity->raw));
  append_number(o.key("score"), popularity->score);
  append_string(o.key("source"), quor_core::to_text(popularity->source));
  o.close();
}

void append_summary(std::string& out, const RowSummary& s) {
  ObjectText o(out);
  append_string(o.key("addedAt"), quor_core::rfc3339_seconds(s.added_at));
  // The averages are doubles; transform(whole_number) turns them into integral optionals that
  // append_optional can write.
  append_optional(o.key("avgDifficulty"), s.avg_difficulty.transform(whole_number));
  append_optional(o.key("avgPopularity"), s.avg_popularity.transform(whole_number));
  append_optional(o.key("avgVolume"), s.avg_volume.transform(whole_number));
  append_optional(o.key("bestRank"), s.best_rank);
  append_number(o.key("markets"), s.markets);
  append_number(o.key("ranked"), s.ranked);
  append_optional(o.key("reviewsMedian"), s.reviews_median);
  append_number(o.key("top10"), s.top10);
  append_string(o.key("verdict"), quor_core::to_text(s.verdict));
  o.close();
}

void append_row(std::string& out, const BoardRow& row) {
  ObjectText o(out);
  // The nested object opens inside the "cells" key. The cells map is ordered by country bytes, so
  // its keys come out sorted.
  ObjectText cells(o.key("cells"));
  for (const auto& [country, cell] : row.cells) append_cell_json(cells.key(country), cell);
  cells.close();
  // The keyword id is written as a JSON string, not a number.
  append_string(o.key("keywordId"), std::to_string(row.keyword_id));
  append_string(o.key("label"), row.label);
  append_string(o.key("source"), storage::enum_text(row.source));
  append_summary(o.key("summary"), row.summary);
  o.close();
}

void append_section(std::string& out, const BoardSection& section) {
  ObjectText o(out);
  append_string(o.key("id"), to_text(section.id));
  append_array(o.key("rows"), section.rows, append_row);
  o.close();
}

// A little more than the text of a board usually takes: the buffer is
// allocated once instead of growing by doubling, where each step holds the
// old buffer and one twice its size at once (a large board's text is tens
// of megabytes). Pages of it never written are never touched.
std::size_t text_size_estimate(const Board& board) {
  // Each item gets a fixed allowance, and labels and phrases count twice as room for escaping. For
  // example, a row with a 10-byte label and two cells, each with an 8-byte phrase and 60 history
  // points, adds 420 + 2 × (400 + 16 + 4320) = 9892 bytes.
  constexpr std::size_t kPoint = 72, kCell = 400, kRow = 400, kCompetitor = 1024;
  constexpr std::size_t kRest = 64 * 1024;
  std::size_t size = kRest + kCompetitor * board.competitors.size();
  for (const auto& [country, rows] : board.competitors_by_market) {
    size += kCompetitor * rows.size();
  }
  for (const BoardSection& section : board.sections) {
    for (const BoardRow& row : section.rows) {
      size += kRow + 2 * row.label.size();
      for (const auto& [country, cell] : row.cells) {
        size += kCell + 2 * cell.phrase.size() + kPoint * cell.history.size();
      }
    }
  }
  return size;
}

}  // namespace

void append_cell_json(std::string& out, const Cell& cell) {
  ObjectText o(out);
  append_string(o.key("calibration"), to_text(cell.calibration));
  append_bool(o.key("checked"), cell.checked);
  append_string(o.key("demandSource"), settings::enum_name(cell.demand_source));
  ObjectText estimate(o.key("estimate"));
  append_optional(estimate.key("difficulty"), cell.estimate.difficulty);
  append_optional(estimate.key("volume"), cell.estimate.volume);
  estimate.close();
  append_array(o.key("history"), cell.history, append_point);
  append_optional(o.key("opportunity"), cell.opportunity);
  append_bool(o.key("overridden"), cell.overridden);
  append_string(o.key("phrase"), cell.phrase);
  append_popularity(o.key("popularity"), cell.popularity);
  append_optional(o.key("prevRank"), cell.prev_rank);
  append_optional(o.key("rank"), cell.rank);
  append_string(o.key("verdict"), quor_core::to_text(cell.verdict));
  o.close();
}

std::string board_json_text(const Board& board) {
  std::string out;
  // This is a single up-front allocation; if the estimate falls short, the string still grows as
  // usual.
  out.reserve(text_size_estimate(board) + kEnvelopeRoom);
  ObjectText o(out);
  if (board.checked_at) {
    append_string(o.key("checkedAt"), quor_core::rfc3339_seconds(*board.checked_at));
  } else {
    // A board that was never checked writes null under the same key, so the set of keys stays
    // fixed.
    o.key("checkedAt") += "null";
  }
  // api::competitor_rows_text returns finished JSON text, which is appended as the value without
  // re-parsing.
  o.key("competitors") += api::competitor_rows_text(board.competitors);
  ObjectText by_market(o.key("competitorsByMarket"));
  for (const auto& [country, rows] : board.competitors_by_market) {
    by_market.key(country) += api::competitor_rows_text(rows);
  }
  by_market.close();
  append_value(o.key("markets"), markets_to_value(board.markets));
  append_value(o.key("project"), to_value(board.project));
  // Sections are written in their stored order: listing, idea, hidden.
  append_array(o.key("sections"), board.sections, append_section);
  o.close();
  return out;
}

}  // namespace engine::views
