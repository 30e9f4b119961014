/*
 * Turns workbook-writer and system failures into internal ApiErrors that keep the underlying
 * message.
 */
#include "engine/exports/export_output.h"

namespace engine::exports {

ApiError xlsx_error(const export_files::XlsxError& error) {
  return ApiError(ErrorCode::Internal, "xlsx export failed: " + error.message);
}

ApiError file_error(const platform::OsError& error) {
  return ApiError(ErrorCode::Internal, error.message());
}

}  // namespace engine::exports
