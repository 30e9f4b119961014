#pragma once

// The listing export's CSV and sheet: one line per present text of each
// listing that a publish would send (locale, field, text), the fields in
// the order title, subtitle, keywords, short_description, description,
// promotional_text. An absent text gives no line; an empty one gives a line
// with an empty value.
#include <expected>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "export-files/workbook.h"
#include "quor-core/metrics/listing.h"

namespace export_files {

struct ListingLine {
  std::string_view locale;
  std::string_view field;  // the field's snake_case name
  std::string_view value;
};

// The lines of the listings in their order; they point into `listings`.
std::vector<ListingLine> listing_lines(std::span<const quor_core::Listing> listings);

// "locale,field,value", then one line per listing line: locale and field
// bare, the value always in double quotes with its quotes doubled. Every
// line ends with LF alone. Quotes do not stop a spreadsheet from running a
// formula, and a listing may carry a competitor's or an agent's words, so
// the value gets the exports' formula guard; the sheet and the JSON keep
// the raw text for copying.
std::string listing_csv(std::span<const ListingLine> lines);

// The sheet "Listing": "Locale" (11), "Field" (24), "Value" (80), one row
// per line, an empty value left blank.
std::expected<void, XlsxError> write_listing_sheet(Workbook& book,
                                                   std::span<const ListingLine> lines);

}  // namespace export_files
