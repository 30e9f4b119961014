// A keyword list file brought in: its preview, then its import, on any
// UTF-8 text (the only text the import reads). The first byte picks the
// project (an App Store one with two markets, a Google Play one, or none)
// and the store taken without one; the rest is the file's text. The
// engine's database is a temporary one, renewed now and then so that it
// stays small.
#include <stdlib.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/engine.h"
#include "engine/views/import_preview.h"
#include "engine/workflows/keyword_import.h"
#include "platform/memory_secret_storage.h"
#include "quor-core/clock.h"
#include "quor-core/log.h"
#include "quor-core/text/utf8.h"
#include "storage/db.h"
#include "storage/repos/project_markets.h"
#include "storage/repos/projects.h"

namespace {

namespace fs = std::filesystem;
namespace repos = storage::repos;

template <typename T, typename E>
T must(std::expected<T, E> result) {
  if (!result) std::abort();
  return *std::move(result);
}

class ImportEngine {
 public:
  ImportEngine() {
    std::string pattern = (fs::temp_directory_path() / "vantorium-fuzz-import-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) std::abort();
    dir_ = pattern;
    auto clock = std::make_shared<quor_core::ManualClock>(1'760'000'000'000);
    auto http = must(store_http::PacedHttpClient::build(
        store_http::PacedHttpConfig().with_proxy(netkit::ProxyMode::direct()), clock));
    engine::EngineConfig config;
    config.data_dir = dir_;
    engine_ = must(engine::Engine::create(
        std::move(config), must(storage::open_database(storage::database_file(dir_))),
        std::move(http), std::make_shared<platform::MemorySecretStorage>()));
    auto lock = must(engine_->db().lock());
    apple_ = add_project(*lock, quor_core::Store::Apple, "us", {"us", "de"});
    google_ = add_project(*lock, quor_core::Store::Google, "gb", {"gb"});
  }

  ~ImportEngine() {
    engine_.reset();
    std::error_code ignored;
    fs::remove_all(dir_, ignored);
  }

  const engine::Engine& engine() const { return *engine_; }
  std::int64_t apple() const { return apple_; }
  std::int64_t google() const { return google_; }

 private:
  std::int64_t add_project(storage::Connection& conn, quor_core::Store store,
                           const std::string& main, const std::vector<std::string>& markets) {
    const auto project = must(repos::insert_project(
        conn,
        repos::NewProject(store, repos::ProjectKind::Mine, "App", main).with_store_app_id("1"),
        engine_->clock().now()));
    if (!repos::replace_project_markets(conn, project.id, markets)) std::abort();
    return project.id;
  }

  fs::path dir_;
  std::shared_ptr<engine::Engine> engine_;
  std::int64_t apple_ = 0;
  std::int64_t google_ = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static std::unique_ptr<ImportEngine> imports;
  static std::size_t fed = 0;
  if (size == 0) return 0;
  const std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);
  if (!quor_core::utf8::is_valid(text)) return 0;
  if (!imports || ++fed % 5000 == 0) {
    quor_core::log::set_filter("error");
    imports.reset();
    imports = std::make_unique<ImportEngine>();
  }
  const auto& engine = imports->engine();
  (void)engine::views::import_preview(engine, text, quor_core::ImportFormat::Csv);
  std::optional<std::int64_t> project;
  if (data[0] % 3 == 1) project = imports->apple();
  if (data[0] % 3 == 2) project = imports->google();
  const auto store = (data[0] & 4) != 0 ? quor_core::Store::Google : quor_core::Store::Apple;
  (void)engine::workflows::import_csv_file(engine, "list.csv", text, store, project);
  return 0;
}
