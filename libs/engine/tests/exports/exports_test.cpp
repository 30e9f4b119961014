// Every export of a seeded project, read back: the CSV and JSON texts, the
// workbooks through an independent reader, the page's command and the
// actions that keep the file in the exports folder.
#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/commands/command_table.h"
#include "engine/exports/export_file.h"
#include "engine/exports/export_progress.h"
#include "engine/workflows/optimizer/doc_storage.h"
#include "libs/engine/tests/board_seed.h"
#include "libs/export-files/tests/read_back.h"
#include "tests/fakes/log_capture.h"
#include "tests/fakes/scoped_env.h"
#include "tests/fakes/temp_dir.h"

namespace engine::exports {
namespace {

namespace fs = std::filesystem;
using export_files::testing::cell_values;
using export_files::testing::read_file;
using export_files::testing::read_workbook;
using nlohmann::json;
using quor_core::KeywordSection;

// Bytes of standard base64 text.
std::string base64_decoded(const std::string& text) {
  // Any base64 text of n characters decodes to at most n / 4 * 3 bytes. EVP_DecodeBlock counts
  // each '=' of padding as a zero byte in the length it returns, so the trailing '=' are counted
  // and cut off. For example, "YQ==" gives a buffer of 3 and a length of 3, has 2 padding, and so
  // yields the single byte "a".
  std::string bytes(text.size() / 4 * 3, '\0');
  const int length = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(bytes.data()),
                                     reinterpret_cast<const unsigned char*>(text.data()),
                                     static_cast<int>(text.size()));
  // On text that is not base64 the call returns a negative length: the test fails here but goes
  // on, with the length taken as zero.
  EXPECT_GE(length, 0) << "not base64";
  std::size_t padding = 0;
  for (auto c = text.rbegin(); c != text.rend() && *c == '='; ++c) ++padding;
  bytes.resize(static_cast<std::size_t>(std::max(length, 0)) - padding);
  return bytes;
}

// The names are sorted so that the comparisons do not hang on the order the directory gives.
// fs::directory_iterator throws if the folder does not exist.
std::vector<std::string> names_in(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename());
  std::ranges::sort(names);
  return names;
}

// "Sleep App" of the app "me" in us and de: "apple" (both markets), "Zebra"
// (us) and the hidden "=1+1", whose label a spreadsheet would run. The
// engine's clock reads 2023-11-14T22:13:20Z; the time zone is UTC unless a
// test says otherwise.
class ExportsTest : public testing::BoardSeed {
 protected:
  // TZ is set before anything is seeded or exported, so the days and the file names follow UTC.
  // The last argument of the "=1+1" keyword makes it hidden; the other keywords are visible.
  ExportsTest() {
    zone_.set("TZ", "UTC0");
    project_ = add_project("me", {"us", "de"});
    add_keyword(project_, "apple", KeywordSection::Listing, {{"us", "apple"}, {"de", "apfel"}});
    add_keyword(project_, "Zebra", KeywordSection::Idea, {{"us", "zebra"}});
    add_keyword(project_, "=1+1", KeywordSection::Idea, {{"us", "formula"}}, true);
    // The second number of each card comes back in the Competitors sheet's Ratings column: 900 for
    // rival and 1 for x.
    const auto top = cards({{"rival", 900}, {"me", 10}, {"x", 1}});
    // Here rival is ahead of the app, so the rank is 2; together with the page of day(-7) below,
    // where the app is first, this gives a previous rank of 1 and a change of -1.
    add_page({.phrase = "apple",
              .day = day(0),
              .result_ids = {"rival", "me"},
              .top = top,
              .volume = 40,
              .difficulty = 30});
    add_page({.phrase = "apple", .day = day(-7), .result_ids = {"me"}});
    add_page(
        {.phrase = "apfel", .day = day(0), .result_ids = {"x"}, .country = "de", .volume = 10});
    // day(-399) lies inside the 400-day history and day(-400) just outside it; both still count
    // for the board's previous rank of "apfel".
    add_page({.phrase = "apfel", .day = day(-399), .result_ids = {"me"}, .country = "de"});
    add_page({.phrase = "apfel", .day = day(-400), .result_ids = {"me"}, .country = "de"});
    // The app is third here, so Zebra's board row shows rank 3, checked on this day.
    add_page({.phrase = "zebra", .day = day(-3), .result_ids = {"rival", "x", "me"}, .top = top});
    // Dated tomorrow: in no history of today, but the newest page for the
    // competitors.
    add_page({.phrase = "zebra", .day = day(1), .result_ids = {"rival", "me"}, .top = top});
    add_popularity("us", "apple", quor_core::PopularitySource::AppleAds, 55);
  }

  // The export as the page gets it, parsed.
  json exported(ExportWhat what, api::ExportFormat format, std::int64_t project = 0) {
    // The enum value is used as the index, so this array must keep the order Board, History,
    // Optimizer. A project of 0 stands for the fixture's own project.
    static constexpr std::string_view kWhat[] = {"board", "history", "optimizer"};
    auto reply = export_data(*engine_, std::to_string(project ? project : project_),
                             kWhat[static_cast<std::size_t>(what)], format);
    EXPECT_TRUE(reply) << reply.error().message;
    // On failure this yields a null JSON rather than parsing, so the checks that follow fail
    // instead of throwing.
    return reply ? json::parse(reply->text) : json();
  }

  // The workbook of an export, read back through a file.
  json workbook(ExportWhat what, std::int64_t project = 0) {
    // The workbook reaches the page as base64 text; it is written to a real file because
    // read_workbook reads a path, and each call overwrites that same book.xlsx.
    const json file = exported(what, api::ExportFormat::Xlsx, project);
    EXPECT_EQ(file["encoding"], "base64");
    std::ofstream(scratch_.path() / "book.xlsx", std::ios::binary)
        << base64_decoded(file["content"].get<std::string>());
    return read_workbook(scratch_.path() / "book.xlsx");
  }

  // A second project with one market and no keywords.
  std::int64_t empty_project() { return add_project("other", {"us"}); }

  // The engine's exports folder, under the test's data folder.
  fs::path exports() const { return dir_.path() / "exports"; }

  // Holds TZ for the whole test; TheDayIsTheLocalOne sets it again.
  fakes::ScopedEnv zone_;
  fakes::TempDir scratch_;
  std::int64_t project_ = 0;
};

// The CSV rows end in CRLF. The German row has no rank because the app is absent from today's
// "apfel" page, yet its previous rank is 1 from the older page. The hidden label gets a leading '
// so a spreadsheet reads it as text.
TEST_F(ExportsTest, TheBoardAsCsvAndJsonHasOneRowPerKeywordAndMarket) {
  const json csv = exported(ExportWhat::Board, api::ExportFormat::Csv);
  EXPECT_EQ(csv["fileName"], "sleep-app-2023-11-14-board.csv");
  EXPECT_EQ(csv["mime"], "text/csv");
  EXPECT_EQ(csv["path"], nullptr);
  EXPECT_EQ(csv["encoding"], "utf8");
  EXPECT_EQ(csv["content"],
            "keyword,section,hidden,source,country,phrase,rank,previous_rank,volume,difficulty,"
            "popularity,popularity_source,checked_day\r\n"
            "apple,listing,false,ai,us,apple,2,1,40,30,55,apple_ads,2023-11-14\r\n"
            "apple,listing,false,ai,de,apfel,,1,10,,,,2023-11-14\r\n"
            "Zebra,idea,false,ai,us,zebra,3,,,,,,2023-11-11\r\n"
            "'=1+1,idea,true,ai,us,formula,,,,,,,\r\n");

  const json file = exported(ExportWhat::Board, api::ExportFormat::Json);
  EXPECT_EQ(file["fileName"], "sleep-app-2023-11-14-board.json");
  EXPECT_EQ(file["mime"], "application/json");
  const json rows = json::parse(file["content"].get<std::string>());
  ASSERT_EQ(rows.size(), 4u);
  EXPECT_EQ(rows[0], (json{{"keyword", "apple"},
                           {"section", "listing"},
                           {"hidden", false},
                           {"source", "ai"},
                           {"country", "us"},
                           {"phrase", "apple"},
                           {"rank", 2},
                           {"previousRank", 1},
                           {"volume", 40},
                           {"difficulty", 30},
                           {"popularity", 55},
                           {"popularitySource", "apple_ads"},
                           {"checkedDay", "2023-11-14"}}));
  // Only CSV gets the ' guard; JSON keeps the label raw.
  EXPECT_EQ(rows[3]["keyword"], "=1+1") << "JSON needs no guard";
  EXPECT_EQ(rows[3]["hidden"], true);
  EXPECT_EQ(rows[3]["rank"], nullptr);
  EXPECT_EQ(rows[3]["checkedDay"], nullptr);
  EXPECT_EQ(rows[3]["popularitySource"], nullptr);
  // The JSON text is pretty-printed with an indent of two spaces.
  EXPECT_TRUE(
      file["content"].get<std::string>().starts_with("[\n  {\n    \"keyword\": \"apple\","));
}

// The board sheet has 16 columns, A to P, so "A1:P5" is the header plus the four rows.
TEST_F(ExportsTest, TheBoardWorkbookIsTheBoardAsShownWithItsCompetitors) {
  const json sheets = workbook(ExportWhat::Board);
  ASSERT_EQ(sheets.size(), 2u);
  const json& board = sheets[0];
  EXPECT_EQ(board["name"], "Board");
  EXPECT_EQ(board["freeze"], "A2");
  EXPECT_EQ(board["filter"], "A1:P5");
  EXPECT_EQ(board["bold"], json(std::vector<bool>(16, true)));
  const json rows = cell_values(board);
  ASSERT_EQ(rows.size(), 5u);
  EXPECT_EQ(rows[0],
            (json{"Keyword", "Section", "Source", "Market", "Phrase", "Rank", "Previous rank",
                  "Change", "Volume", "Difficulty", "Calibration", "Popularity",
                  "Popularity source", "Opportunity", "Verdict", "Checked"}));
  // By section (listing, idea, hidden), then by market in byte order.
  const auto columns = [](const json& row) {
    // This picks 11 of the 16 columns, leaving out Volume, Difficulty, Calibration, Opportunity
    // and Verdict; those are checked on their own below.
    return json{row[0], row[1], row[2],  row[3],  row[4], row[5],
                row[6], row[7], row[11], row[12], row[15]};
  };
  // In the workbook the markets are in capitals, and DE sorts before US. A change is only given
  // where both ranks exist: for US it is 1 - 2 = -1.
  EXPECT_EQ(columns(rows[1]), (json{"apple", "listing", "ai", "DE", "apfel", nullptr, 1, nullptr,
                                    nullptr, nullptr, "yes"}));
  EXPECT_EQ(columns(rows[2]),
            (json{"apple", "listing", "ai", "US", "apple", 2, 1, -1, 55, "apple_ads", "yes"}));
  EXPECT_EQ(columns(rows[3]), (json{"Zebra", "idea", "ai", "US", "zebra", 3, nullptr, nullptr,
                                    nullptr, nullptr, "yes"}));
  EXPECT_EQ(columns(rows[4]), (json{"=1+1", "hidden", "ai", "US", "formula", nullptr, nullptr,
                                    nullptr, nullptr, nullptr, "no"}));
  // The raw cell type: "s" marks a string, "n" a number.
  EXPECT_EQ(board["rows"][4][0]["t"], "s") << "a label is text, never a formula";
  EXPECT_EQ(board["rows"][2][5]["t"], "n");
  EXPECT_EQ(rows[2][8], 40) << "the cell's estimate";
  // Calibration and Verdict are checked only for being text.
  EXPECT_TRUE(rows[2][10].is_string() && rows[2][14].is_string()) << rows[2];

  const json& competitors = sheets[1];
  EXPECT_EQ(competitors["name"], "Competitors");
  EXPECT_EQ(competitors["freeze"], "A2");
  const json listed = cell_values(competitors);
  EXPECT_EQ(listed[0], (json{"Market", "Relation", "App", "Developer", "App ID", "Ahead of us",
                             "Behind us", "Avg rank", "Shared phrases", "Score", "Ratings"}));
  // The board's lists in its order: those ahead of the app, those behind
  // it, then the top apps of the market.
  ASSERT_EQ(listed.size(), 5u) << listed.dump();
  // This leaves out column 9, Score, which is only checked for being a number.
  const auto relation = [](const json& row) {
    return json{row[0], row[1], row[2], row[3], row[4], row[5], row[6], row[7], row[8], row[10]};
  };
  // In the top cards of both newest US pages (apple today, zebra tomorrow), rival is first and the
  // app second: it is ahead twice and shares 2 phrases, with an average rank of 1. The page of
  // zebra dated tomorrow is used here, as the seed's comment says.
  EXPECT_EQ(relation(listed[1]),
            (json{"US", "losing_to", "App rival", nullptr, "rival", 2, 0, 1, 2, 900}));
  // x is third in those same two top lists, so it is behind the app twice, with an average rank of
  // 3.
  EXPECT_EQ(relation(listed[2]), (json{"US", "ahead_of", "App x", nullptr, "x", 0, 2, 3, 2, 1}));
  EXPECT_EQ(listed[3][1], "top");
  EXPECT_TRUE(listed[1][9].is_number());
  EXPECT_EQ(competitors["filter"], "A1:K5");
}

// Rows are ordered by keyword ignoring case ("apple" before "Zebra"), then by market, then by day.
// A blank rank marks a page without the app.
TEST_F(ExportsTest, TheHistoryCoversFourHundredDaysByLabelIgnoringCase) {
  const json csv = exported(ExportWhat::History, api::ExportFormat::Csv);
  EXPECT_EQ(csv["fileName"], "sleep-app-2023-11-14-history.csv");
  // The page 400 days back and the one dated tomorrow are not in it.
  EXPECT_EQ(csv["content"],
            "keyword,country,phrase,day,rank,volume,difficulty\r\n"
            "apple,de,apfel," +
                day(-399) +
                ",1,,\r\n"
                "apple,de,apfel," +
                day(0) +
                ",,10,\r\n"
                "apple,us,apple," +
                day(-7) +
                ",1,,\r\n"
                "apple,us,apple," +
                day(0) +
                ",2,40,30\r\n"
                "Zebra,us,zebra," +
                day(-3) + ",3,,\r\n");

  const json rows = json::parse(
      exported(ExportWhat::History, api::ExportFormat::Json)["content"].get<std::string>());
  ASSERT_EQ(rows.size(), 5u);
  EXPECT_EQ(rows[1], (json{{"keyword", "apple"},
                           {"country", "de"},
                           {"phrase", "apfel"},
                           {"day", day(0)},
                           {"rank", nullptr},
                           {"volume", 10},
                           {"difficulty", nullptr}}));
}

// The History sheet has 7 columns, A to G, and six rows, the header included. The grid has one
// column for each day that has a page in the window, oldest first: 2 + 4 = 6 columns (A to F) and
// three keyword rows.
TEST_F(ExportsTest, TheHistoryWorkbookAddsTheRankGridOfTheDaysWithPages) {
  const json sheets = workbook(ExportWhat::History);
  ASSERT_EQ(sheets.size(), 2u);
  EXPECT_EQ(sheets[0]["name"], "History");
  EXPECT_EQ(sheets[0]["freeze"], "A2");
  EXPECT_EQ(sheets[0]["filter"], "A1:G6");
  const json history = cell_values(sheets[0]);
  EXPECT_EQ(history[0],
            (json{"Keyword", "Market", "Phrase", "Day", "Rank", "Volume", "Difficulty"}));
  EXPECT_EQ(history[4], (json{"apple", "US", "apple", day(0), 2, 40, 30}));
  EXPECT_EQ(sheets[0]["rows"][4][3]["t"], "s") << "the day is text, not a date";

  const json& grid = sheets[1];
  EXPECT_EQ(grid["name"], "Rank grid");
  EXPECT_EQ(grid["freeze"], "A2");
  EXPECT_EQ(grid["filter"], "A1:F4");
  // The width of the last day's column is checked only to within 1 of 11.
  EXPECT_NEAR(grid["widths"]["F"].get<double>(), 11, 1);
  // Capitals sort first here; a blank where the app was not on the page.
  EXPECT_EQ(cell_values(grid), (json{{"Keyword", "Market", day(-399), day(-7), day(-3), day(0)},
                                     {"Zebra", "US", nullptr, nullptr, 3, nullptr},
                                     {"apple", "DE", 1, nullptr, nullptr, nullptr},
                                     {"apple", "US", nullptr, 1, nullptr, 2}}));
}

// Without keywords every sheet holds only its header and has no filter, and the grid's header has
// no day columns.
TEST_F(ExportsTest, AProjectWithoutKeywordsExportsHeadersAlone) {
  const std::int64_t empty = empty_project();
  EXPECT_EQ(exported(ExportWhat::Board, api::ExportFormat::Csv, empty)["content"],
            "keyword,section,hidden,source,country,phrase,rank,previous_rank,volume,difficulty,"
            "popularity,popularity_source,checked_day\r\n");
  EXPECT_EQ(exported(ExportWhat::Board, api::ExportFormat::Json, empty)["content"], "[]");
  EXPECT_EQ(exported(ExportWhat::History, api::ExportFormat::Csv, empty)["content"],
            "keyword,country,phrase,day,rank,volume,difficulty\r\n");
  EXPECT_EQ(exported(ExportWhat::History, api::ExportFormat::Json, empty)["content"], "[]");
  for (const ExportWhat what : {ExportWhat::Board, ExportWhat::History}) {
    for (const json& sheet : workbook(what, empty)) {
      SCOPED_TRACE(sheet["name"].get<std::string>());
      EXPECT_EQ(sheet["rows"].size(), 1u);
      EXPECT_EQ(sheet["freeze"], "A2");
      EXPECT_EQ(sheet["filter"], nullptr);
    }
  }
  EXPECT_EQ(cell_values(workbook(ExportWhat::History, empty)[1]),
            json::parse(R"([["Keyword", "Market"]])"));
}

// In POSIX TZ a negative offset lies east of UTC, so "XXX-14" is UTC+14; 22:13 UTC is 12:13 of the
// next day there.
TEST_F(ExportsTest, TheDayIsTheLocalOne) {
  // 22:13 UTC is already the next day at UTC+14: the name and the history's
  // last day move with it, so the page dated tomorrow in UTC counts.
  zone_.set("TZ", "XXX-14");
  // The file name takes the local day, and the page dated tomorrow in UTC now falls on the last
  // day of the history, with the app second.
  const json csv = exported(ExportWhat::History, api::ExportFormat::Csv);
  EXPECT_EQ(csv["fileName"], "sleep-app-2023-11-15-history.csv");
  EXPECT_TRUE(csv["content"].get<std::string>().ends_with("Zebra,us,zebra," + day(1) + ",2,,\r\n"))
      << csv["content"];
}

// The cases fix the order of the checks. The export name is case-sensitive and is checked first,
// so "abc" with "rankings" reports the export. A project id that does not parse is refused before
// any lookup, and a well-formed id that is not known gives NotFound.
TEST_F(ExportsTest, ThePageCommandRefusesWhatItCannotExport) {
  struct Case {
    std::string project;
    std::string what;
    ApiError error;
  };
  const Case cases[] = {
      {"1", "Board", ApiError::invalid_input("unknown export \"Board\"")},
      {"abc", "rankings", ApiError::invalid_input("unknown export \"rankings\"")},
      {"abc", "board", ApiError::invalid_input("invalid project id \"abc\"")},
      {"999", "history", ApiError(ErrorCode::NotFound, "project 999 not found")},
  };
  for (const Case& c : cases) {
    const auto reply = export_data(*engine_, c.project, c.what, api::ExportFormat::Csv);
    ASSERT_FALSE(reply) << c.what;
    EXPECT_EQ(reply.error(), c.error) << c.what;
  }
  EXPECT_FALSE(fs::exists(exports())) << "the page's command writes nothing";
}

// TMPDIR points at an empty folder. After CSV and xlsx exports and a failed one, that folder is
// still empty, so no temporary file the command makes is left behind.
TEST_F(ExportsTest, ThePageCommandLeavesNoTemporaryFile) {
  fakes::TempDir temp;
  fakes::ScopedEnv env;
  env.set("TMPDIR", temp.path().string());
  for (const auto format : {api::ExportFormat::Csv, api::ExportFormat::Xlsx}) {
    exported(ExportWhat::History, format);
  }
  EXPECT_EQ(export_data(*engine_, "999", "board", api::ExportFormat::Xlsx).error().code,
            ErrorCode::NotFound);
  EXPECT_TRUE(fs::is_empty(temp.path()));
}

TEST_F(ExportsTest, ALongTextReachesThePageWholeWhereverItsPiecesEnd) {
  // The answer is written from the file in pieces of 786,432 bytes; here
  // one ends inside a character of three bytes.
  constexpr std::size_t kPiece = 3 << 18;
  std::string label, phrase;
  // Each character here takes three bytes in UTF-8: the label is 600 bytes and the phrase 3,000,
  // and 300 rows make the file far larger than one piece.
  for (int i = 0; i < 200; ++i) label += "日";
  for (int i = 0; i < 1000; ++i) phrase += "語";
  const std::int64_t project = add_project("long", {"jp"});
  add_keyword(project, label, KeywordSection::Listing, {{"jp", phrase}});
  for (int i = 0; i < 300; ++i) {
    add_page({.phrase = phrase, .day = day(-i), .result_ids = {"long"}, .country = "jp"});
  }
  const fs::path file =
      export_to_file(*engine_, std::to_string(project), ExportWhat::History, api::ExportFormat::Csv)
          .value();
  const std::string bytes = read_file(file);
  // These asserts stop the test if a change in the layout moves the end of the first piece out of
  // a character; 0x80 under the mask 0xC0 marks a continuation byte.
  ASSERT_GT(bytes.size(), kPiece);
  ASSERT_EQ(static_cast<unsigned char>(bytes[kPiece]) & 0xC0, 0x80) << "not inside a character";
  EXPECT_EQ(exported(ExportWhat::History, api::ExportFormat::Csv, project)["content"], bytes);
}

TEST_F(ExportsTest, TheActionsKeepTheFileInTheExportsFolderAndReplaceNothing) {
  // Clears the events of the setup, so that only the export's own event is counted.
  drain_events();
  ASSERT_TRUE(dispatch(
      api::ExportBoard{.project_id = std::to_string(project_), .format = api::ExportFormat::Csv}));
  EXPECT_EQ(drain_events(), (std::vector<EngineEvent>{StateChanged{}}));
  // Exporting the same board again adds " (2)" to the name instead of replacing the first file.
  ASSERT_TRUE(dispatch(
      api::ExportBoard{.project_id = std::to_string(project_), .format = api::ExportFormat::Csv}));
  ASSERT_TRUE(dispatch(api::ExportHistory{.project_id = std::to_string(project_),
                                          .format = api::ExportFormat::Xlsx}));
  EXPECT_EQ(names_in(exports()), (std::vector<std::string>{"sleep-app-2023-11-14-board (2).csv",
                                                           "sleep-app-2023-11-14-board.csv",
                                                           "sleep-app-2023-11-14-history.xlsx"}));
  // The exports folder is made readable by its owner alone: mode 0700.
  struct stat folder {};
  ASSERT_EQ(::stat(exports().c_str(), &folder), 0);
  EXPECT_EQ(folder.st_mode & 0777, 0700u);

  // The same bytes as the page's command gives, raw on disk.
  const std::string board = read_file(exports() / "sleep-app-2023-11-14-board.csv");
  EXPECT_EQ(board, exported(ExportWhat::Board, api::ExportFormat::Csv)["content"]);
  EXPECT_EQ(read_file(exports() / "sleep-app-2023-11-14-board (2).csv"), board);
  const json history = read_workbook(exports() / "sleep-app-2023-11-14-history.xlsx");
  ASSERT_EQ(history.size(), 2u);
  EXPECT_EQ(cell_values(history[0]).size(), 6u);

  // export_to_file returns the path it wrote inside the exports folder.
  const fs::path path = export_to_file(*engine_, std::to_string(project_), ExportWhat::History,
                                       api::ExportFormat::Json)
                            .value();
  EXPECT_EQ(path, exports() / "sleep-app-2023-11-14-history.json");
}

TEST_F(ExportsTest, AFailedExportWritesNothing) {
  const auto board = [this](std::string project) {
    return dispatch(
        api::ExportBoard{.project_id = std::move(project), .format = api::ExportFormat::Xlsx});
  };
  // A bad id and an unknown project both fail before anything is written, leaving the exports
  // folder empty.
  EXPECT_EQ(board("x1").error(), ApiError::invalid_input("invalid project id \"x1\""));
  EXPECT_EQ(board("999").error().code, ErrorCode::NotFound);
  EXPECT_TRUE(fs::is_empty(exports()));

  // A file where the folder belongs: the system's words, and no file.
  fs::remove(exports());
  // With a plain file in the folder's place, the export fails as Internal, carrying the system's
  // message, and the file keeps its text.
  std::ofstream(exports()) << "not a folder";
  const auto blocked = board(std::to_string(project_));
  ASSERT_FALSE(blocked);
  EXPECT_EQ(blocked.error().code, ErrorCode::Internal);
  EXPECT_EQ(blocked.error().message, "Not a directory (os error 20)");
  EXPECT_EQ(read_file(exports()), "not a folder");
}

// Nothing is written outside the exports folder: a link where a file's
// name falls is left alone, and an exports folder that is a link is
// refused.
TEST_F(ExportsTest, AnExportNeverWritesThroughALink) {
  const fakes::TempDir outside;
  std::ofstream(outside.path() / "target.csv") << "theirs";
  const auto board = [this] {
    return dispatch(
        api::ExportBoard{.project_id = std::to_string(project_), .format = api::ExportFormat::Csv});
  };
  // Links take the first two names: one to an existing outside file and one to a file that does
  // not exist yet. The export must leave both alone and take the name with " (3)".
  fs::create_directories(exports());
  fs::create_symlink(outside.path() / "target.csv", exports() / "sleep-app-2023-11-14-board.csv");
  fs::create_symlink(outside.path() / "new.csv", exports() / "sleep-app-2023-11-14-board (2).csv");
  ASSERT_TRUE(board());
  EXPECT_EQ(read_file(outside.path() / "target.csv"), "theirs");
  EXPECT_FALSE(fs::exists(outside.path() / "new.csv"));
  EXPECT_TRUE(
      fs::is_regular_file(fs::symlink_status(exports() / "sleep-app-2023-11-14-board (3).csv")));

  fs::remove_all(exports());
  // When the exports folder itself is a link, the export is refused, and nothing new appears in
  // the folder it points to.
  fs::create_directory_symlink(outside.path(), exports());
  const auto refused = board();
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().code, ErrorCode::PathNotAllowed);
  EXPECT_EQ(refused.error().message,
            exports().string() +
                " is a link: exports are written only into the data folder's own exports folder; "
                "remove the link");
  EXPECT_EQ(names_in(outside.path()), (std::vector<std::string>{"target.csv"}));
}

// The listing: JSON is the whole optimizer state, which needs no choice;
// CSV and the workbook hold what a publish would send, and need one.
TEST_F(ExportsTest, TheListingIsWhatAPublishWouldSend) {
  namespace optimizer = workflows::optimizer;
  // This loads the stored record so that its other fields are kept, replaces only its doc, and
  // saves it under the database lock at the fixture clock's time.
  const auto save = [this](const optimizer::OptimizerDoc& doc) {
    auto lock = engine_->db().lock();
    auto loaded = optimizer::load_optimizer_doc(**lock, project_).value();
    loaded.doc = doc;
    ASSERT_TRUE(optimizer::save_optimizer_doc(**lock, project_, loaded, clock_->now()));
  };
  optimizer::OptimizerDoc doc = optimizer::fresh_optimizer_doc(project_, quor_core::Store::Apple);
  save(doc);
  // JSON is the whole state, even before an option is chosen; CSV refuses until one is.
  EXPECT_EQ(exported(ExportWhat::Optimizer, api::ExportFormat::Json)["content"],
            optimizer::optimizer_export_json(doc.state).value());
  EXPECT_EQ(
      export_data(*engine_, std::to_string(project_), "optimizer", api::ExportFormat::Csv).error(),
      ApiError::invalid_input("choose an option first"));

  doc.state.main_locale = "en-US";
  doc.state.options.push_back(
      {.id = "opt-1",
       .label = "Option 1",
       .listing = {.locale = "en-US", .title = "=Sleep, \"deep\"", .keywords = ""}});
  doc.state.chosen_option_id = "opt-1";
  save(doc);
  const json csv = exported(ExportWhat::Optimizer, api::ExportFormat::Csv);
  EXPECT_EQ(csv["fileName"], "sleep-app-2023-11-14-listing.csv");
  // The listing CSV ends its lines in LF alone, unlike the board's CRLF. The title is quoted, with
  // its quotes doubled and a ' guard before '='. An empty value is written as "" in the CSV and
  // left as an empty cell in the workbook, where '=' stays as plain text.
  EXPECT_EQ(csv["content"],
            "locale,field,value\n"
            "en-US,title,\"'=Sleep, \"\"deep\"\"\"\n"
            "en-US,keywords,\"\"\n");
  const json book = workbook(ExportWhat::Optimizer);
  ASSERT_EQ(book.size(), 1u);
  EXPECT_EQ(book[0]["name"], "Listing");
  EXPECT_EQ(cell_values(book[0]), json::parse(R"([["Locale", "Field", "Value"],
                                                  ["en-US", "title", "=Sleep, \"deep\""],
                                                  ["en-US", "keywords", null]])"));

  // The action writes the same JSON text to the listing file in the exports folder.
  ASSERT_TRUE(dispatch(api::OptimizerExport{.project_id = std::to_string(project_),
                                            .format = api::ExportFormat::Json}));
  EXPECT_EQ(read_file(exports() / "sleep-app-2023-11-14-listing.json"),
            optimizer::optimizer_export_json(doc.state).value());
}

TEST_F(ExportsTest, TheCommandTableAnswersExportData) {
  // The command is found by the page's name and given its arguments under the page's names; its
  // reply is a JsonText holding the same file object as export_data.
  const commands::Command* command = commands::find_page_command("export_data");
  ASSERT_NE(command, nullptr);
  commands::CommandArgs args;
  args.set("projectId", std::to_string(project_));
  args.set("what", std::string("board"));
  args.set("format", api::ExportFormat::Json);
  const auto reply = commands::run_command(*engine_, *command, args, {});
  ASSERT_TRUE(reply) << reply.error().message;
  const json file = json::parse(std::get<JsonText>(*reply).text);
  EXPECT_EQ(file["fileName"], "sleep-app-2023-11-14-board.json");
}

TEST(ExportProgress, SpeaksAfterAMomentAndThenOnceASecond) {
  using namespace std::chrono_literals;
  quor_core::ManualClock clock;
  fakes::LogCapture logs;
  ExportProgress progress(clock, "app-history.xlsx");
  struct Step {
    std::chrono::milliseconds wait;
    bool logged;
  };
  // The clock reaches 0, 900, 1000, 1500, 1999, 2000 and 7000 ms. The first log comes at 1000 ms,
  // and each later one only once a full second has passed since the last log, so 1999 ms stays
  // silent.
  const Step steps[] = {{0ms, false},   {900ms, false}, {100ms, true}, {500ms, false},
                        {499ms, false}, {1ms, true},    {5s, true}};
  std::size_t expected = 0;
  for (std::size_t i = 0; i < std::size(steps); ++i) {
    clock.advance(steps[i].wait);
    progress.advance(i + 1, 10);
    if (steps[i].logged) ++expected;
    EXPECT_EQ(logs.with_message("export progress").size(), expected) << "step " << i;
  }
  const auto last = logs.with_message("export progress").back();
  EXPECT_EQ(fakes::field(last, "file"), "app-history.xlsx");
  // The last log was made at step 7 (index 6), when 7 of 10 were done.
  EXPECT_EQ(fakes::field(last, "done"), "7");
  EXPECT_EQ(fakes::field(last, "total"), "10");
}

}  // namespace
}  // namespace engine::exports
