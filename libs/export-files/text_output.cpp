/*
 * Buffers text and writes it to the descriptor once a mebibyte has gathered, and again at close.
 */
#include "export-files/text_output.h"

#include "platform/write_all.h"

namespace export_files {
namespace {

constexpr std::size_t kBlockBytes = 1 << 20;

}  // namespace

void TextOutput::write(std::string_view text) {
  buffer_ += text;
  if (buffer_.size() >= kBlockBytes) flush();
}

void TextOutput::flush() {
  if (state_) state_ = platform::write_all(fd_, buffer_);
  // The buffer is cleared even after a failure, so dropped text does not pile up in memory.
  buffer_.clear();
}

std::expected<void, platform::OsError> TextOutput::close() {
  flush();
  return state_;
}

}  // namespace export_files
