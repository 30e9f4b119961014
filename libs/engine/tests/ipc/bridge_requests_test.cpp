#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "libs/engine/tests/bridge_fixture.h"
#include "storage/shared_connection.h"

namespace engine::testing {
namespace {

using nlohmann::json;

using BridgeRequests = BridgeTest;

std::set<int> reply_ids(const std::vector<json>& replies) {
  std::set<int> ids;
  for (const json& reply : replies) ids.insert(reply.is_object() ? reply.value("id", -1) : -1);
  return ids;
}

// With the database held (its writer and every reader), `wait` (in the idle
// waits) and get_snapshot (on a worker) stay running at the same time while
// later requests of the same connection, on a worker or answered at once,
// get their replies.
TEST_F(BridgeRequests, SlowRequestsHoldUpNeitherEachOtherNorLaterOnesOfTheirConnection) {
  auto client = connect_authenticated();
  {
    auto held = engine_->db().lock();
    ASSERT_TRUE(held);
    std::vector<storage::SharedConnection::Reader> readers;
    for (std::size_t i = 0; i < storage::SharedConnection::kMaxReaders; ++i) {
      auto reader = engine_->db().read();
      ASSERT_TRUE(reader);
      readers.push_back(*std::move(reader));
    }
    client->send({{"id", 1}, {"method", "wait"}, {"params", {{"timeoutMs", 0}}}});
    client->send({{"id", 2}, {"method", "get_snapshot"}});
    client->send({{"id", 3}, {"method", "no_such_method"}});
    client->send({{"id", 4}, {"method", "ping"}});
    EXPECT_EQ(reply_ids(client->read_replies(2)), std::set<int>({3, 4}));
  }
  const std::vector<json> slow = client->read_replies(2);
  EXPECT_EQ(reply_ids(slow), std::set<int>({1, 2}));
  for (const json& reply : slow) EXPECT_TRUE(reply.contains("result")) << reply;
}

}  // namespace
}  // namespace engine::testing
