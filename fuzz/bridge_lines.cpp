// The bridge's reading of a client's bytes: split into lines as they come
// in pieces, each line read as a request, its params as the action its
// method names. The first byte sets the size of the pieces.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <variant>

#include "engine/api/action_reader.h"
#include "engine/ipc/line_buffer.h"
#include "engine/ipc/request.h"

namespace {

void read_line(std::string_view line) {
  const auto request = engine::ipc::read_request(line);
  if (!request) return;
  (void)engine::api::read_action_fields(request->method, request->params.get());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::size_t piece = std::size_t{data[0]} + 1;
  std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
  engine::ipc::LineBuffer lines;
  while (!bytes.empty()) {
    const std::size_t take = std::min(piece, bytes.size());
    lines.append(bytes.substr(0, take));
    bytes.remove_prefix(take);
    while (auto next = lines.next()) {
      if (const auto* line = std::get_if<engine::ipc::Line>(&*next)) read_line(line->bytes);
    }
  }
  if (const auto rest = lines.rest()) read_line(rest->bytes);
  return 0;
}
