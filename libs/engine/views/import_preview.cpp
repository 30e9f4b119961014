/*
 * Builds an import preview without writing anything. The CSV path parses the text and collects the
 * distinct phrases and countries of its scores. The Astro path reads Astro's data and collects its
 * keywords' texts and countries and its app names. Both paths saturate counts to 32 bits, list at
 * most kPreviewKeywords keywords (the smallest in byte order) and list every distinct country in
 * sorted order. import_preview picks the path from the format and whether the content is blank.
 */
#include "engine/views/import_preview.h"

#include <algorithm>
#include <set>

#include "engine/base/saturated.h"
#include "engine/workflows/astro_import.h"
#include "engine/workflows/keyword_import.h"
#include "quor-core/text/utf8.h"
#include "quor-core/try.h"

namespace engine::views {
namespace {

// The set's first `limit` texts (std::string orders by bytes).
std::vector<std::string> first_of(const std::set<std::string>& texts, std::size_t limit) {
  // Stops once `limit` texts are taken, so a limit of 0 gives an empty list; a smaller set is
  // returned whole.
  std::vector<std::string> first;
  for (const std::string& text : texts) {
    if (first.size() == limit) break;
    first.push_back(text);
  }
  return first;
}

}  // namespace

std::expected<ImportPreview, ApiError> preview_csv_import(const Engine& engine,
                                                          std::string_view text,
                                                          quor_core::ImportFormat format) {
  const auto parsed = TRY(workflows::read_preview_csv(engine, text));
  std::set<std::string> phrases;
  std::set<std::string> countries;
  for (const quor_core::PopularityScore& score : parsed.scores) {
    phrases.insert(score.phrase);
    countries.insert(score.market.country);
  }
  // rows counts every parsed score, duplicates included, while keywords and countries come from
  // the deduplicating sets; skipped counts the parse problems, and a CSV lists no apps.
  return ImportPreview{.format = format,
                       .rows = saturated_u32(parsed.scores.size()),
                       .apps = {},
                       .keywords = first_of(phrases, kPreviewKeywords),
                       .countries = {countries.begin(), countries.end()},
                       .skipped = saturated_u32(parsed.problems.size())};
}

std::expected<ImportPreview, ApiError> preview_astro_import(const Engine& engine) {
  const workflows::AstroData data = TRY(workflows::read_astro_import(engine));
  ImportPreview preview;
  preview.format = quor_core::ImportFormat::Astro;
  // rows counts keyword entries before the sets merge duplicate texts.
  preview.rows = saturated_u32(data.keywords.size());
  std::set<std::string> texts;
  std::set<std::string> countries;
  for (const workflows::AstroKeyword& keyword : data.keywords) {
    texts.insert(keyword.text);
    countries.insert(keyword.country);
  }
  // App names are listed as read, neither deduplicated nor capped.
  for (const workflows::AstroApp& app : data.apps) preview.apps.push_back(app.name);
  preview.keywords = first_of(texts, kPreviewKeywords);
  preview.countries.assign(countries.begin(), countries.end());
  return preview;
}

std::expected<ImportPreview, ApiError> import_preview(const Engine& engine,
                                                      std::string_view content,
                                                      quor_core::ImportFormat format) {
  // Any non-blank content is read as CSV whatever the format, so pasted text with format Astro
  // still previews as CSV reported under Astro; only blank content with a non-CSV format reads
  // Astro's data.
  if (format == quor_core::ImportFormat::Csv ||
      !quor_core::utf8::trim_white_space(content).empty()) {
    return preview_csv_import(engine, content, format);
  }
  return preview_astro_import(engine);
}

}  // namespace engine::views
