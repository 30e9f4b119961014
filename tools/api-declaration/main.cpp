// Writes into one folder (in the build folder) what the page compiles
// against and ships with its demo: `api.d.ts`, the engine's declaration
// text; `markets.json`, the market tables as list_markets answers them
// ({"apple": [...], "google": [...]}); `page-commands.json`, the names of
// the registry's page commands, which the page's tests hold its command
// lists against; and `link-hosts.json`, the sites a link may open.
// Generated at build time so none is ever typed twice.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/commands/api_declaration.h"
#include "engine/commands/command_table.h"
#include "engine/commands/link_hosts.h"
#include "engine/views/markets.h"

namespace {

bool write_file(const std::filesystem::path& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
  out.close();
  if (out) return true;
  std::fprintf(stderr, "api-declaration: cannot write %s\n", path.c_str());
  return false;
}

std::string market_tables() {
  using quor_core::Store;
  nlohmann::json tables = nlohmann::json::object();
  for (Store store : {Store::Apple, Store::Google}) {
    tables[std::string(quor_core::to_text(store))] =
        engine::views::markets_to_value(engine::views::list_markets(store));
  }
  return tables.dump(1) + "\n";
}

std::string page_commands() {
  nlohmann::json names = nlohmann::json::array();
  for (const engine::commands::Command& command : engine::commands::command_table()) {
    if (command.transports.page) names.push_back(command.name);
  }
  return names.dump(1) + "\n";
}

std::string link_hosts() {
  const auto hosts = engine::commands::link_hosts();
  return nlohmann::json(std::vector<std::string_view>(hosts.begin(), hosts.end())).dump(1) + "\n";
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: api-declaration OUT_DIR\n");
    return 2;
  }
  const std::filesystem::path dir = argv[1];
  std::error_code error;
  std::filesystem::create_directories(dir, error);
  if (error) {
    std::fprintf(stderr, "api-declaration: cannot create %s: %s\n", dir.c_str(),
                 error.message().c_str());
    return 1;
  }
  const bool ok = write_file(dir / "api.d.ts", engine::commands::api_declaration_text()) &&
                  write_file(dir / "markets.json", market_tables()) &&
                  write_file(dir / "page-commands.json", page_commands()) &&
                  write_file(dir / "link-hosts.json", link_hosts());
  return ok ? 0 : 1;
}
