/*
 * Flattens listings into lines of locale, field and text by walking kListingFields for each
 * listing. The lines are then written as CSV or as a workbook sheet. The lines hold views into the
 * listings and the field names, so the listings must outlive them.
 */
#include "export-files/listing_export.h"

#include "export-files/csv.h"
#include "quor-core/try.h"

namespace export_files {

std::vector<ListingLine> listing_lines(std::span<const quor_core::Listing> listings) {
  std::vector<ListingLine> lines;
  for (const quor_core::Listing& listing : listings) {
    for (const quor_core::ListingField field : quor_core::kListingFields) {
      // Only an absent field is skipped; an empty string still gives a line.
      if (const auto& text = listing.field(field)) {
        lines.push_back({listing.locale, quor_core::to_text(field), *text});
      }
    }
  }
  return lines;
}

std::string listing_csv(std::span<const ListingLine> lines) {
  std::string csv = "locale,field,value\n";
  for (const ListingLine& line : lines) {
    // Locale and field skip csv_cell, so they get neither the guard nor quotes.
    csv += line.locale;
    csv += ',';
    csv += line.field;
    csv += ',';
    csv += quoted_cell(formula_guarded(line.value));
    csv += '\n';
  }
  return csv;
}

std::expected<void, XlsxError> write_listing_sheet(Workbook& book,
                                                   std::span<const ListingLine> lines) {
  static constexpr SheetColumn kColumns[] = {{"Locale", 11}, {"Field", 24}, {"Value", 80}};
  Sheet sheet = TRY(book.add_sheet("Listing", kColumns));
  for (const ListingLine& line : lines) {
    // Each line starts its row before its three cells, whose columns are counted from 0 in
    // kColumns' order.
    TRY(sheet.next_row());
    TRY(sheet.text(0, line.locale));
    TRY(sheet.text(1, line.field));
    TRY(sheet.text(2, line.value));
  }
  return sheet.finish();
}

}  // namespace export_files
