/*
 * Helpers that read an export back for the tests: whole files, text written through a TextOutput,
 * and xlsx files read by openpyxl in the system Python. The JSON that Python prints is parsed
 * here. A failed Python run becomes a test failure and an empty result rather than a crash.
 */
#include "libs/export-files/tests/read_back.h"

#include <gtest/gtest.h>

#include <fcntl.h>

#include <chrono>
#include <fstream>
#include <iterator>

#include "platform/process_run.h"

namespace export_files::testing {
namespace {

constexpr char kReadScript[] = R"(
import json, sys, openpyxl
book = openpyxl.load_workbook(sys.argv[1])
sheets = []
for sheet in book.worksheets:
    rows = [[None if c.value is None else {"t": c.data_type, "v": c.value} for c in row]
            for row in sheet.iter_rows()]
    sheets.append({
        "name": sheet.title,
        "freeze": sheet.freeze_panes,
        "filter": sheet.auto_filter.ref,
        "widths": {k: d.width for k, d in sheet.column_dimensions.items() if d.customWidth},
        "bold": [bool(c.font and c.font.b) for c in sheet[1]],
        "rows": rows,
    })
print(json.dumps(sheets))
)";

constexpr char kPackageScript[] = R"(
import sys, zipfile
with zipfile.ZipFile(sys.argv[1]) as package:
    for name in package.namelist():
        sys.stdout.write(package.read(name).decode("utf-8"))
)";

// What the system's Python printed running `script` on `file`.
std::string run_python(const char* script, const std::filesystem::path& file) {
  // The environment is fixed so the run does not depend on the caller's: a plain PATH, and a UTF-8
  // locale so that Python prints non-ASCII text as UTF-8.
  const platform::ProcessSpec spec{.program = VANTORIUM_SYSTEM_PYTHON,
                                   .args = {"-c", script, file.string()},
                                   .env = {{"PATH", "/usr/bin:/bin"}, {"LANG", "C.UTF-8"}}};
  // Not a time limit on the test: only a bound should the reader hang.
  const auto run = platform::run_process(spec, std::chrono::minutes(2), {});
  if (!run) {
    ADD_FAILURE() << "python3 did not run (scripts/install-deps.sh installs python3-openpyxl)";
    return {};
  }
  // A nonzero exit means the script did not finish; its stderr says why, for example openpyxl
  // refusing the file.
  if (run->code != 0) {
    ADD_FAILURE() << "Python cannot read " << file << ": " << run->stderr_bytes;
    return {};
  }
  return run->stdout_bytes;
}

}  // namespace

std::string read_file(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  EXPECT_TRUE(in) << file;
  return {std::istreambuf_iterator<char>(in), {}};
}

TextFile::TextFile()
    : fd_(::open((dir_.path() / "out").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600)) {
  EXPECT_TRUE(fd_);
  output_.emplace(fd_.get());
}

std::string TextFile::text() {
  // Closing first writes out whatever TextOutput still buffers; reading before that would miss the
  // tail.
  const auto closed = output_->close();
  EXPECT_TRUE(closed) << closed.error().message();
  return read_file(dir_.path() / "out");
}

nlohmann::json read_workbook(const std::filesystem::path& file) {
  const std::string read = run_python(kReadScript, file);
  // An empty printout comes from a failed run that has already been reported. It gives a null
  // JSON, so the test's own checks fail instead of the parse throwing.
  return read.empty() ? nlohmann::json() : nlohmann::json::parse(read);
}

std::string package_text(const std::filesystem::path& file) {
  return run_python(kPackageScript, file);
}

nlohmann::json cell_values(const nlohmann::json& sheet) {
  nlohmann::json rows = nlohmann::json::array();
  for (const auto& row : sheet.at("rows")) {
    nlohmann::json values = nlohmann::json::array();
    // The data type is dropped and only the value kept, so tests can compare whole sheets as
    // nested arrays.
    for (const auto& cell : row) values.push_back(cell.is_null() ? cell : cell.at("v"));
    rows.push_back(values);
  }
  return rows;
}

}  // namespace export_files::testing
