/*
 * Writes the optimizer's listing. It loads the optimizer document first. JSON serializes the
 * document's state directly, while CSV and the workbook both go through the publish listings
 * turned into listing lines. The JSON text, the listing lines and the CSV text are each built in
 * memory before they are written.
 */
#include "engine/exports/listing_file.h"

#include <string>
#include <vector>

#include "engine/exports/export_output.h"
#include "engine/workflows/optimizer/doc_edit.h"
#include "engine/workflows/optimizer/optimizer_doc.h"
#include "engine/workflows/optimizer/publish_prep.h"
#include "export-files/listing_export.h"

namespace engine::exports {

namespace optimizer = workflows::optimizer;

std::expected<void, ApiError> write_listing_export(const Engine& engine, std::int64_t project_id,
                                                   api::ExportFormat format,
                                                   export_files::PendingFile& file) {
  // The document loads before any byte is written, so a failed load leaves the file empty.
  const optimizer::OptimizerDoc doc = TRY(optimizer::load_optimizer_doc_locked(engine, project_id));
  if (format == api::ExportFormat::Json) {
    // The JSON export never calls optimizer_publish_listings, so that call's failures cannot fail
    // a JSON export.
    const std::string text = TRY(optimizer::optimizer_export_json(doc.state));
    return write_text_file(file,
                           [&](export_files::TextOutput& out) -> std::expected<void, ApiError> {
                             out.write(text);
                             return {};
                           });
  }
  // Both CSV and the workbook share these lines, so the two formats carry the same listing
  // content.
  const std::vector<quor_core::Listing> listings = TRY(optimizer::optimizer_publish_listings(doc));
  const std::vector<export_files::ListingLine> lines = export_files::listing_lines(listings);
  if (format == api::ExportFormat::Xlsx) {
    return write_workbook_file(file, [&](export_files::Workbook& book) {
      return from_xlsx(export_files::write_listing_sheet(book, lines));
    });
  }
  // Every format other than Json and Xlsx reaches this and gets CSV.
  return write_text_file(file, [&](export_files::TextOutput& out) -> std::expected<void, ApiError> {
    out.write(export_files::listing_csv(lines));
    return {};
  });
}

}  // namespace engine::exports
