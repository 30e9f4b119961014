// The optimizer document reader on any stored text.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "engine/workflows/optimizer/optimizer_doc.h"
#include "quor-core/json/record.h"

// Hands the raw bytes, read as text, to the optimizer document reader and drops the result, so
// only a crash or a sanitizer report counts.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  (void)quor_core::json::read_text<engine::workflows::optimizer::OptimizerDoc>(text);
  return 0;
}
