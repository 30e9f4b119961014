#include "engine/exports/export_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

#include <fmt/format.h>

#include "engine/core/dispatch_frame.h"
#include "engine/exports/build_export.h"
#include "engine/exports/export_output.h"
#include "export-files/base64.h"
#include "platform/unique_fd.h"
#include "quor-core/json/writer.h"

namespace engine::exports {
namespace {

// Read in pieces of whole byte triples, so each piece encodes on its own.
constexpr std::size_t kPieceBytes = 3 << 18;

// Bytes of `piece` up to its last whole UTF-8 character: a character cut by
// the end of a piece waits for the next one.
std::size_t whole_characters(std::string_view piece) {
  std::size_t start = piece.size();
  std::size_t continuation = 0;
  while (start > 0 && continuation < 3 &&
         (static_cast<unsigned char>(piece[start - 1]) & 0xC0) == 0x80) {
    --start;
    ++continuation;
  }
  if (start == 0) return piece.size();
  const auto lead = static_cast<unsigned char>(piece[start - 1]);
  const std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
  return length > continuation + 1 ? start - 1 : piece.size();
}

// Fills `buffer` from the file unless it ends first; how many bytes came.
std::expected<std::size_t, ApiError> read_piece(int fd, std::string& buffer) {
  std::size_t filled = 0;
  while (filled < buffer.size()) {
    const ssize_t got = ::read(fd, buffer.data() + filled, buffer.size() - filled);
    if (got == 0) break;
    if (got < 0) {
      if (errno == EINTR) continue;
      return std::unexpected(file_error(platform::OsError::last()));
    }
    filled += static_cast<std::size_t>(got);
  }
  return filled;
}

// Appends `text` escaped as the inside of a JSON string.
void append_escaped(std::string& out, std::string_view text, std::string& scratch) {
  scratch.clear();
  quor_core::json::append_string(scratch, text);
  out.append(scratch, 1, scratch.size() - 2);
}

// Appends the file's bytes as the inside of a JSON string: base64, or the
// text escaped.
std::expected<void, ApiError> append_content(std::string& out, const RenderedExport& rendered) {
  const platform::UniqueFd fd(::open(rendered.file.path().c_str(), O_RDONLY | O_CLOEXEC));
  if (!fd) return std::unexpected(file_error(platform::OsError::last()));
  struct stat status {};
  if (::fstat(fd.get(), &status) != 0)
    return std::unexpected(file_error(platform::OsError::last()));
  // Room for the whole content at once: growing the answer piece by piece
  // would hold it twice, and more, whenever it moves. Base64 needs 4 bytes
  // for 3; escaped text rarely more than twice its bytes, and the room it
  // does not use is never touched.
  const auto bytes = static_cast<std::size_t>(status.st_size);
  out.reserve(out.size() + (rendered.binary ? (bytes + 2) / 3 * 4 : 2 * bytes) + 64);
  std::string buffer(kPieceBytes, '\0');
  std::string text;  // a piece of text, after what the last one left
  std::string scratch;
  for (;;) {
    const std::size_t got = TRY(read_piece(fd.get(), buffer));
    const bool last = got < buffer.size();
    const std::string_view read(buffer.data(), got);
    if (rendered.binary) {
      export_files::append_base64(
          out, {reinterpret_cast<const unsigned char*>(read.data()), read.size()});
    } else {
      text += read;
      const std::size_t whole = last ? text.size() : whole_characters(text);
      append_escaped(out, std::string_view(text).substr(0, whole), scratch);
      text.erase(0, whole);
    }
    if (last) return {};
  }
}

}  // namespace

std::expected<std::filesystem::path, ApiError> exports_folder(const Engine& engine) {
  const std::filesystem::path folder = engine.config().data_dir / "exports";
  std::error_code error;
  std::filesystem::create_directories(engine.config().data_dir, error);
  if (error) return std::unexpected(file_error(platform::OsError{error.value()}));
  if (::mkdir(folder.c_str(), 0700) != 0) {
    const int made = errno;
    struct stat status {};
    if (made != EEXIST) return std::unexpected(file_error(platform::OsError{made}));
    if (::stat(folder.c_str(), &status) != 0) {
      return std::unexpected(file_error(platform::OsError::last()));
    }
    if (!S_ISDIR(status.st_mode)) return std::unexpected(file_error(platform::OsError{ENOTDIR}));
  }
  return folder;
}

std::expected<std::filesystem::path, ApiError> export_to_file(const Engine& engine,
                                                              std::string_view project_id,
                                                              ExportWhat what,
                                                              api::ExportFormat format) {
  const std::filesystem::path folder = TRY(exports_folder(engine));
  RenderedExport rendered = TRY(build_export(engine, project_id, what, format, folder));
  auto kept = rendered.file.keep_as(rendered.file_name);
  if (!kept) return std::unexpected(file_error(kept.error()));
  return *std::move(kept);
}

std::expected<JsonText, ApiError> export_data(const Engine& engine, std::string_view project_id,
                                              std::string_view what, api::ExportFormat format) {
  const std::optional<ExportWhat> kind = export_what_from_text(what);
  if (!kind)
    return std::unexpected(ApiError::invalid_input(fmt::format("unknown export \"{}\"", what)));
  std::error_code error;
  const std::filesystem::path scratch = std::filesystem::temp_directory_path(error);
  if (error) return std::unexpected(file_error(platform::OsError{error.value()}));
  const RenderedExport rendered = TRY(build_export(engine, project_id, *kind, format, scratch));

  JsonText reply;
  std::string& out = reply.text;
  out = "{\"fileName\":";
  quor_core::json::append_string(out, rendered.file_name);
  out += ",\"mime\":";
  quor_core::json::append_string(out, rendered.mime);
  out += ",\"content\":\"";
  TRY(append_content(out, rendered));
  out += "\",\"path\":null,\"encoding\":";
  out += rendered.binary ? "\"base64\"}" : "\"utf8\"}";
  return reply;
}

}  // namespace engine::exports
