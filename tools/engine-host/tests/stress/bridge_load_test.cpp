// Fifty bridge clients at once, each sending its requests one after the
// other to one project: reads of the snapshot, the board and the markets
// mixed with keyword additions (each queues jobs) and phrase edits. No
// reply may be an error, every acknowledged write must be in the database
// afterwards, and the engine must still serve a client that comes later.
// CI sends 20 requests per client; VANTORIUM_LOAD_REQUESTS sets another
// count (1000 for the full load, best in a build without sanitizers).
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "libs/engine/tests/app_store_answers.h"
#include "storage/db.h"
#include "storage/repos/keywords.h"
#include "storage/repos/terms.h"
#include "tests/fakes/fake_server.h"
#include "tests/fakes/temp_dir.h"
#include "tools/engine-host/tests/stress/host_session.h"

namespace engine_host {
namespace {

using engine::testing::BridgeClient;
using nlohmann::json;
namespace repos = storage::repos;

constexpr int kClients = 50;
constexpr int kDefaultRequests = 20;

int requests_per_client() {
  const char* text = std::getenv("VANTORIUM_LOAD_REQUESTS");
  const int count = text ? std::atoi(text) : 0;
  return count > 0 ? count : kDefaultRequests;
}

// What one client sent and saw.
struct ClientLog {
  std::int64_t own_keyword = 0;     // the keyword whose US phrase it edits
  std::vector<std::string> added;   // keywords whose addition was acknowledged
  std::string last_phrase;          // the last acknowledged phrase edit
  std::vector<std::string> errors;  // error replies and missing replies
  int answered = 0;
};

// Client `c`'s n-th request: every 25th adds a keyword, every tenth (offset
// by five) edits the client's own phrase, the rest read.
json request_of(int c, int n, std::int64_t own_keyword) {
  if (n % 25 == 0) {
    return {{"method", "keyword.add"},
            {"params",
             {{"projectId", "1"},
              {"label", "c" + std::to_string(c) + " k" + std::to_string(n)},
              {"localize", false},
              {"section", "listing"}}}};
  }
  if (n % 10 == 5) {
    return {{"method", "term.set"},
            {"params",
             {{"keywordId", std::to_string(own_keyword)},
              {"market", "us"},
              {"phrase", "c" + std::to_string(c) + " p" + std::to_string(n)}}}};
  }
  switch (n % 3) {
    case 0:
      return {{"method", "get_snapshot"}, {"params", nullptr}};
    case 1:
      return {{"method", "get_board"}, {"params", {{"projectId", "1"}}}};
    default:
      return {{"method", "list_markets"}, {"params", {{"store", "apple"}}}};
  }
}

void run_client(BridgeClient& client, int c, int requests, ClientLog& log) {
  for (int n = 0; n < requests; ++n) {
    const json request = request_of(c, n, log.own_keyword);
    const json reply = client.call(request["method"].get<std::string>(), request["params"], n);
    if (!reply.is_object() || reply.contains("error") || reply["id"] != n) {
      log.errors.push_back(request.dump() + " -> " + reply.dump());
      continue;
    }
    ++log.answered;
    if (request["method"] == "keyword.add") log.added.push_back(request["params"]["label"]);
    if (request["method"] == "term.set") log.last_phrase = request["params"]["phrase"];
  }
}

TEST(BridgeLoad, FiftyClientsReadAndWriteOneProjectWithoutAnErrorOrALostWrite) {
  fakes::FakeServer stores;
  stores.on("GET", std::string(engine::testing::kAppStoreSearchPath),
            {{200,
              engine::testing::search_answer({"901", "902"}),
              {{"Content-Type", "application/json"}}}});
  const fakes::TempDir data;
  const fakes::TempDir runtime;
  // An App Store project "1" in us with a keyword of each client's own.
  std::vector<ClientLog> logs(kClients);
  std::vector<std::string> own_phrases;
  for (int c = 0; c < kClients; ++c) own_phrases.push_back("own " + std::to_string(c));
  const auto own_keywords =
      testing::seed_tracked_project(data.path(), "Sleep", "123", "us", {"us"}, own_phrases);
  ASSERT_EQ(own_keywords.size(), own_phrases.size());
  for (int c = 0; c < kClients; ++c) logs[c].own_keyword = own_keywords[c];

  testing::HostSession host(data.path(), runtime.path(), stores.base_url());
  ASSERT_TRUE(host.ready());
  std::vector<std::unique_ptr<BridgeClient>> clients;
  for (int c = 0; c < kClients; ++c) {
    clients.push_back(host.connect());
    ASSERT_NE(clients.back(), nullptr) << "client " << c;
  }
  const int requests = requests_per_client();
  const auto started = std::chrono::steady_clock::now();
  {
    std::vector<std::jthread> threads;
    for (int c = 0; c < kClients; ++c) {
      threads.emplace_back([&, c] { run_client(*clients[c], c, requests, logs[c]); });
    }
  }
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();

  int answered = 0;
  std::size_t errors = 0;
  for (const ClientLog& log : logs) {
    answered += log.answered;
    errors += log.errors.size();
    for (const std::string& error : log.errors) ADD_FAILURE() << error;
  }
  std::printf("bridge load: %d clients x %d requests, %d answered, %zu errors, %.1f s\n", kClients,
              requests, answered, errors, seconds);
  EXPECT_EQ(answered, kClients * requests);

  // A client that comes afterwards is served.
  const auto late = host.connect();
  ASSERT_NE(late, nullptr);
  EXPECT_EQ(testing::result_of(*late, "get_snapshot")["projects"].size(), 1u);
  clients.clear();
  EXPECT_TRUE(host.stop());

  // Every acknowledged write is stored.
  auto db = storage::open_database(storage::database_file(data.path()));
  ASSERT_TRUE(db) << db.error().message();
  auto conn = db->lock().value();
  const auto keywords = repos::list_keywords(*conn, 1);
  ASSERT_TRUE(keywords);
  std::set<std::string> labels;
  for (const repos::Keyword& keyword : *keywords) labels.insert(keyword.label);
  for (int c = 0; c < kClients; ++c) {
    for (const std::string& label : logs[c].added) EXPECT_TRUE(labels.contains(label)) << label;
    if (logs[c].last_phrase.empty()) continue;
    const auto term = repos::get_keyword_term(*conn, logs[c].own_keyword, "us");
    ASSERT_TRUE(term && *term) << "client " << c;
    EXPECT_EQ((*term)->phrase, logs[c].last_phrase) << "client " << c;
  }
}

}  // namespace
}  // namespace engine_host
