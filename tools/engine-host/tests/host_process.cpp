/*
 * Spawns the engine host binary as a child process whose standard input and output are pipes, sets
 * XDG_RUNTIME_DIR to a folder the test chooses, and passes on the test's environment with the
 * caller's entries taking priority. Tests read the host's JSON endpoint line with read_line, end
 * it with close_stdin or signal, then reap it with exit_status. with_host_bridge runs that whole
 * sequence around an authenticated bridge client. The seeding helpers write projects, markets,
 * keywords and terms straight into the database through the storage repositories.
 */
#include "tools/engine-host/tests/host_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string_view>

#include <nlohmann/json.hpp>

#include "engine/settings/settings_storage.h"
#include "libs/engine/tests/bridge_client.h"
#include "quor-core/clock.h"
#include "storage/repos/keywords.h"
#include "storage/repos/project_markets.h"
#include "storage/repos/projects.h"
#include "storage/repos/terms.h"

extern char** environ;

namespace engine_host::testing {

HostProcess::HostProcess(std::vector<std::string> args, const std::filesystem::path& runtime_dir,
                         const std::optional<std::filesystem::path>& error_file,
                         std::vector<std::string> env) {
  int in[2];
  int out[2];
  // Both pipes are close-on-exec, so the child keeps only the dup2 copies on descriptors 0 and 1;
  // if a pipe cannot be made, pid_, stdin_ and stdout_ stay -1.
  if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0) return;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, in[0], STDIN_FILENO);
  posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  if (error_file) {
    // The file is opened inside the child, truncated, and created with mode 0600.
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, error_file->c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0600);
  }
  // argv[0] doubles as the path posix_spawn runs, and posix_spawn does no PATH search.
  args.insert(args.begin(), VANTORIUM_ENGINE_HOST);
  std::vector<char*> argv;
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  // The caller's entries come first, then XDG_RUNTIME_DIR; `own` is a copy so that the match list
  // does not grow while parent entries are appended.
  std::vector<std::string> env_texts = std::move(env);
  env_texts.push_back("XDG_RUNTIME_DIR=" + runtime_dir.string());
  const std::vector<std::string> own = env_texts;
  auto replaced = [&own](std::string_view entry) {
    return std::ranges::any_of(own, [entry](const std::string& text) {
      // Matches by name including '=': own "HOME=/tmp/a" drops the parent's "HOME=/root" but keeps
      // "HOMEDIR=x"; an own entry without '=' gives an empty prefix, which matches every parent
      // entry.
      return entry.starts_with(text.substr(0, text.find('=') + 1));
    });
  };
  for (char** entry = environ; *entry; ++entry) {
    if (!replaced(*entry)) env_texts.push_back(*entry);
  }
  std::vector<char*> envp;
  // argv and envp point into args and env_texts, so neither vector may change until the spawn
  // below.
  for (std::string& text : env_texts) envp.push_back(text.data());
  envp.push_back(nullptr);
  if (::posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0) pid_ = -1;
  posix_spawn_file_actions_destroy(&actions);
  ::close(in[0]);
  ::close(out[1]);
  stdin_ = in[1];
  stdout_ = out[0];
}

HostProcess::~HostProcess() {
  // A child that was never reaped is killed and then waited for, so none outlives the test as a
  // zombie.
  if (pid_ > 0 && !exited_) {
    ::kill(pid_, SIGKILL);
    exit_status();
  }
  close_stdin();
  if (stdout_ >= 0) ::close(stdout_);
}

std::optional<std::string> HostProcess::read_line() {
  std::string line;
  pollfd ready{stdout_, POLLIN, 0};
  // Each byte gets up to a minute; reading one byte at a time takes nothing past the newline from
  // the pipe, and a timeout, end of file or an unterminated line gives nullopt.
  while (::poll(&ready, 1, 60'000) == 1) {
    char c;
    if (::read(stdout_, &c, 1) != 1) return std::nullopt;
    if (c == '\n') return line;
    line.push_back(c);
  }
  return std::nullopt;
}

void HostProcess::close_stdin() {
  if (stdin_ >= 0) ::close(stdin_);
  // Resetting to -1 lets the destructor call this again after a test has already closed the pipe.
  stdin_ = -1;
}

void HostProcess::signal(int number) {
  ::kill(pid_, number);
}

int HostProcess::exit_status() {
  int status = 0;
  // This blocks until the child ends; a second call finds no child to reap and gives -1, as does a
  // child killed by a signal.
  if (::waitpid(pid_, &status, 0) != pid_) return -1;
  exited_ = true;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string read_file(const std::filesystem::path& path) {
  std::string text;
  char buffer[256];
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return text;
  // Reads until end of file or an error; a file that opened but fails to read gives whatever text
  // arrived before the failure.
  for (ssize_t got; (got = ::read(fd, buffer, sizeof buffer)) > 0;) text.append(buffer, got);
  ::close(fd);
  return text;
}

void with_host_bridge(const std::filesystem::path& data_dir,
                      const std::filesystem::path& runtime_dir, const std::string& stores,
                      std::vector<std::string> env,
                      const std::function<void(engine::testing::BridgeClient&)>& body) {
  // The stores are fakes on this machine: no spacing between requests.
  std::vector<std::string> args = {"--data-dir", data_dir.string(), "--pace-scale", "0"};
  for (const char* store :
       {"--apple-search-base", "--apple-lookup-base", "--apple-web-base", "--play-base"}) {
    // All four store flags point at the same base URL.
    args.insert(args.end(), {store, stores});
  }
  HostProcess host(std::move(args), runtime_dir, std::nullopt, std::move(env));
  const auto line = host.read_line();
  // A failed assertion returns from this function, and the HostProcess destructor then kills the
  // host.
  ASSERT_TRUE(line) << "no endpoint line";
  const nlohmann::json endpoint = nlohmann::json::parse(*line);
  {
    // The client lives in its own scope so it disconnects before the host's input is closed.
    engine::testing::BridgeClient client(endpoint["socket"].get<std::string>());
    const std::string token = read_file(endpoint["tokenFile"].get<std::string>());
    ASSERT_EQ(client.call("auth", {{"token", token}})["result"]["ok"], true);
    body(client);
  }
  host.close_stdin();
  EXPECT_EQ(host.exit_status(), 0);
}

nlohmann::json result_of(engine::testing::BridgeClient& client, std::string_view method,
                         const nlohmann::json& params) {
  const nlohmann::json reply = client.call(method, params);
  EXPECT_FALSE(reply.contains("error")) << method << ": " << reply.dump();
  // A reply without "result" gives null.
  return reply.value("result", nlohmann::json());
}

void seed_sleep_project(const storage::SharedConnection& db, bool with_ai) {
  namespace repos = storage::repos;
  const auto now = quor_core::SystemClock::instance().now();
  if (with_ai) {
    // The setting is saved through the shared connection before this function takes its lock
    // below.
    ASSERT_TRUE(engine::settings::settings_save(db, {{"aiProvider", "claude_code"}}, now));
  }
  auto conn = db.lock().value();
  const auto project = repos::insert_project(
      *conn,
      repos::NewProject(quor_core::Store::Apple, repos::ProjectKind::Mine, "Sleep", "us")
          .with_store_app_id("123"),
      now);
  ASSERT_TRUE(project);
  ASSERT_TRUE(
      repos::replace_project_markets(*conn, project->id, std::vector<std::string>{"us", "de"}));
  // The keywords get no terms, so they have no market cells on a board.
  for (const char* label : {"sleep", "white noise"}) {
    ASSERT_TRUE(repos::insert_keyword(*conn, project->id, label, repos::KeywordSource::Manual,
                                      quor_core::KeywordSection::Listing, now));
  }
}

std::vector<std::int64_t> seed_tracked_project(const std::filesystem::path& data_dir,
                                               std::string_view name, std::string_view app_id,
                                               std::string_view main_market,
                                               const std::vector<std::string>& markets,
                                               const std::vector<std::string>& phrases) {
  namespace repos = storage::repos;
  auto db = storage::open_database(storage::database_file(data_dir));
  if (!db) {
    ADD_FAILURE() << db.error().message();
    return {};
  }
  auto conn = db->lock().value();
  const auto now = quor_core::SystemClock::instance().now();
  const auto project =
      repos::insert_project(*conn,
                            repos::NewProject(quor_core::Store::Apple, repos::ProjectKind::Mine,
                                              std::string(name), std::string(main_market))
                                .with_store_app_id(std::string(app_id)),
                            now);
  // Every failure is reported and gives an empty list; rows written before it stay, since no
  // transaction wraps them.
  if (!project || !repos::replace_project_markets(*conn, project->id, markets)) {
    ADD_FAILURE() << "the project could not be written";
    return {};
  }
  std::vector<std::int64_t> ids;
  for (const std::string& phrase : phrases) {
    const auto keyword =
        repos::insert_keyword(*conn, project->id, phrase, repos::KeywordSource::Manual,
                              quor_core::KeywordSection::Listing, now);
    if (!keyword) {
      ADD_FAILURE() << "the keyword " << phrase << " could not be written";
      return {};
    }
    for (const std::string& market : markets) {
      // Each phrase gets one term per market, with the phrase itself as the term's text.
      if (!repos::upsert_term(*conn, keyword->id, market, phrase, repos::TermSource::Manual, now)) {
        ADD_FAILURE() << "the term of " << phrase << " in " << market << " could not be written";
        return {};
      }
    }
    ids.push_back(keyword->id);
  }
  return ids;
}

}  // namespace engine_host::testing
