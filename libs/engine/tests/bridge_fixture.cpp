/*
 * Starts a bridge server over the EngineTest engine, with XDG_RUNTIME_DIR pointing at a per-test
 * temporary folder, and opens client connections to it. connect_authenticated reads the token the
 * server wrote to its token file and sends it in an "auth" call.
 */
#include "libs/engine/tests/bridge_fixture.h"

#include <fstream>
#include <sstream>

namespace engine::testing {

BridgeTest::BridgeTest(EngineConfig config) : EngineTest(nullptr, std::move(config)) {
  // This is set before the server starts, so the server's socket lands in this test's own folder.
  env_.set("XDG_RUNTIME_DIR", runtime_.path().string());
  // A loaded machine may take minutes over a test's exchange: only the
  // tests of the deadlines themselves set them short.
  auto server = start_server(
      {.slow_reader_grace = std::chrono::minutes(10), .login_grace = std::chrono::minutes(10)});
  // If the start fails, the test is marked failed and the constructor returns with server_ left
  // null.
  if (!server) {
    ADD_FAILURE() << server.error().message;
    return;
  }
  server_ = *std::move(server);
}

std::expected<std::unique_ptr<ipc::BridgeHandle>, ApiError> BridgeTest::start_server(
    ipc::BridgeLimits limits) {
  return ipc::start_bridge_server(engine_, std::move(limits));
}

// Reads the whole token file as is, without trimming, each time it is called.
std::string BridgeTest::token() const {
  std::ifstream in(server_->token_file());
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

std::unique_ptr<BridgeClient> BridgeTest::connect() const {
  auto client = std::make_unique<BridgeClient>(server_->socket_path());
  EXPECT_TRUE(client->connected());
  return client;
}

std::unique_ptr<BridgeClient> BridgeTest::connect_authenticated() const {
  auto client = connect();
  // The check is recorded with EXPECT, so the client is returned even if auth failed.
  EXPECT_EQ(client->call("auth", {{"token", token()}})["result"], nlohmann::json({{"ok", true}}));
  return client;
}

}  // namespace engine::testing
