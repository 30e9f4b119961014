// The page commands' argument reader on any argument object: the first
// byte picks a page command, the rest is the call's arguments as JSON text.
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/commands/command_table.h"
#include "shell/commands/page_args.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const std::vector<const engine::commands::Command*> commands = [] {
    std::vector<const engine::commands::Command*> page;
    for (const auto& command : engine::commands::command_table()) {
      if (command.transports.page) page.push_back(&command);
    }
    return page;
  }();
  if (size == 0) return 0;
  const auto& command = *commands[data[0] % commands.size()];
  const std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);
  const auto args = nlohmann::json::parse(text.begin(), text.end(), nullptr, false);
  if (args.is_discarded()) return 0;
  (void)vantorium_desktop_lib::read_page_args(command.args, args);
  return 0;
}
