// Writes into one folder what the page compiles against and ships with its
// demo: `api.d.ts`, the engine's declaration text, and `markets.json`, the
// market tables as list_markets answers them ({"apple": [...], "google":
// [...]}). Generated at build time so neither is ever typed twice.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/commands/api_declaration.h"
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
                  write_file(dir / "markets.json", market_tables());
  return ok ? 0 : 1;
}
