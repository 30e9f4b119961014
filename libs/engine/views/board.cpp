#include "engine/views/board.h"

#include <chrono>
#include <span>
#include <utility>

#include "engine/base/args.h"
#include "engine/base/db_call.h"
#include "engine/settings/settings_storage.h"
#include "engine/views/density_index.h"
#include "engine/views/latest_pages.h"
#include "engine/views/scoring_tables.h"
#include "quor-core/time.h"
#include "storage/repos/board.h"
#include "storage/repos/jobs.h"
#include "storage/repos/optimizer_state.h"
#include "storage/repos/project_markets.h"
#include "storage/repos/project_pages.h"
#include "storage/repos/projects.h"
#include "storage/repos/terms.h"

namespace engine::views {
namespace {

namespace repos = storage::repos;

// Densities older than this no longer calibrate a cell on the board.
constexpr std::chrono::days kDensityLookBack{400};

storage::Day today(const Engine& engine) {
  return quor_core::utc_day(engine.clock().now());
}

// Everything a board is built from: the project, its keywords with their
// cells' rows, its markets, its newest search pages, what its card counts
// besides, the store's densities and the busy projects.
struct BoardReads {
  repos::Project project;
  std::vector<repos::BoardKeyword> keywords;
  std::vector<std::string> countries;  // in market order
  std::vector<repos::ProjectPage> pages;
  std::vector<repos::MarketPhrase> phrases;
  std::optional<repos::StoredOptimizerState> optimizer;
  DensityIndex density;
  BusyProjectIds busy;
};

// The board's reads, in the read transaction of the caller, whose helpers
// read parts of the history.
std::expected<BoardReads, storage::StorageError> read_board(storage::Connection& conn,
                                                            std::span<storage::Connection> helpers,
                                                            const Engine& engine,
                                                            std::int64_t project_id) {
  const storage::Day day = today(engine);
  const repos::BoardWindow window{day, kBoardHistoryDays, kBoardCompareDays};
  repos::Project project = TRY(repos::get_project(conn, project_id));
  const quor_core::Store store = project.store;
  const storage::Day first_density(std::chrono::sys_days(day) - kDensityLookBack);
  BoardReads reads{.project = std::move(project),
                   .keywords = {},
                   .countries = {},
                   .pages = {},
                   .phrases = {},
                   .optimizer = {},
                   .density = DensityIndex(store),
                   .busy = {}};
  // The rest is read while the helpers read the history.
  const auto rest = [&]() -> std::expected<void, storage::StorageError> {
    reads.countries = TRY(repos::list_project_markets(conn, project_id));
    reads.pages = TRY(repos::latest_project_pages(conn, project_id));
    reads.phrases = TRY(repos::list_project_market_phrases(conn, project_id));
    reads.optimizer = TRY(repos::get_optimizer_state(conn, project_id));
    reads.density = TRY(read_density_index(conn, store, first_density));
    reads.busy = busy_project_ids(TRY(repos::list_active_jobs(conn)));
    return {};
  };
  reads.keywords = TRY(repos::load_board_rows(conn, project_id, window, helpers, rest));
  return reads;
}

// read_db for the board: a large board's history is read on the reader's
// helpers at once. `driver`, when given, gets the settings' metric driver,
// read in the same state.
std::expected<BoardReads, ApiError> spread_read_board(const Engine& engine, std::int64_t project_id,
                                                      MetricDriver* driver) {
  auto reader = TRY(from_storage(engine.db().read()));
  auto read = TRY(from_storage(repos::SpreadRead::begin(engine.db(), *reader, project_id)));
  if (driver) *driver = TRY(settings::load_settings(*reader)).metric_driver;
  BoardReads rows = TRY(from_storage(read_board(*reader, read.helpers(), engine, project_id)));
  TRY(from_storage(read.commit()));
  return rows;
}

std::vector<BoardSection> build_sections(const std::vector<repos::BoardKeyword>& keywords,
                                         const RowContext& context) {
  std::vector<BoardSection> sections = {
      {SectionId::Listing, {}}, {SectionId::Idea, {}}, {SectionId::Hidden, {}}};
  for (const repos::BoardKeyword& keyword : keywords) {
    sections[static_cast<std::size_t>(section_of(keyword.keyword))].rows.push_back(
        build_board_row(keyword, context));
  }
  return sections;
}

ListingFlags listing_flags(const std::vector<repos::BoardKeyword>& keywords) {
  ListingFlags flags;
  for (const repos::BoardKeyword& k : keywords) {
    flags.emplace(k.keyword.id, k.keyword.section == quor_core::KeywordSection::Listing);
  }
  return flags;
}

// The project's markets that the store's table knows.
std::vector<MarketView> board_markets(quor_core::Store store,
                                      const std::vector<std::string>& countries) {
  std::vector<MarketView> markets;
  for (const std::string& country : countries) {
    if (const quor_core::MarketInfo* market = quor_core::find_market(store, country)) {
      markets.push_back(with_potential(*market));
    }
  }
  return markets;
}

// The card as the snapshot shows it, busy flag included, from the rows the
// board has read.
ProjectSummary project_card(BoardReads& rows, const LatestPages& pages) {
  CardRows card{.markets = rows.countries,
                .visible = {},
                .phrases = std::move(rows.phrases),
                .optimizer = std::move(rows.optimizer)};
  for (const repos::BoardKeyword& keyword : rows.keywords) {
    if (!keyword.keyword.hidden) card.visible.insert(keyword.keyword.id);
  }
  return summarize_project(rows.project, std::move(card), pages.all(),
                           rows.busy.contains(rows.project.id));
}

// The board from its reads; no database access.
Board build_board(const Engine& engine, BoardReads& rows, MetricDriver driver) {
  const repos::Project& project = rows.project;
  const LatestPages pages(std::move(rows.pages));
  const auto tables = current_scoring_tables(engine);

  const RowContext context{.store = project.store,
                           .main_country = project.main_country,
                           .driver = driver,
                           .density = &rows.density,
                           .tables = tables.get(),
                           .pages = &pages};
  Board board;
  board.sections = build_sections(rows.keywords, context);
  board.project = project_card(rows, pages);
  const ListingFlags listing = listing_flags(rows.keywords);
  board.competitors_by_market = competitors_by_market(project, rows.countries, listing, pages);
  const auto main = board.competitors_by_market.find(project.main_country);
  board.competitors = main != board.competitors_by_market.end()
                          ? main->second
                          : market_competitors(project, project.main_country, listing, pages);
  board.markets = board_markets(project.store, rows.countries);
  board.checked_at = project.last_checked_at;
  return board;
}

}  // namespace

std::expected<Board, ApiError> get_board(const Engine& engine, std::string_view project_id) {
  const std::int64_t id = TRY(parse_id_arg("project", project_id));
  MetricDriver driver{};
  BoardReads rows = TRY(spread_read_board(engine, id, &driver));
  return build_board(engine, rows, driver);
}

std::expected<Board, ApiError> load_board(const Engine& engine, std::int64_t project_id,
                                          MetricDriver driver) {
  BoardReads rows = TRY(spread_read_board(engine, project_id, nullptr));
  return build_board(engine, rows, driver);
}

}  // namespace engine::views
