#pragma once

// A bridge server on an engine over a fresh database, its socket in a
// private runtime folder of the test.
#include <memory>
#include <string>

#include "engine/ipc/server.h"
#include "libs/engine/tests/bridge_client.h"
#include "libs/engine/tests/engine_fixture.h"
#include "tests/fakes/scoped_env.h"

namespace engine::testing {

class BridgeTest : public EngineTest {
 protected:
  // `config` as EngineTest takes it.
  explicit BridgeTest(EngineConfig config = {});

  // Starts a server on the fixture's engine and data folder.
  std::expected<std::unique_ptr<ipc::BridgeHandle>, ApiError> start_server(
      ipc::BridgeLimits limits = {});

  std::string token() const;
  // A new connection to the fixture's server.
  std::unique_ptr<BridgeClient> connect() const;
  // A new connection that has authenticated.
  std::unique_ptr<BridgeClient> connect_authenticated() const;

  storage::testing::TempDir runtime_;
  fakes::ScopedEnv env_;  // XDG_RUNTIME_DIR: the runtime folder above
  std::unique_ptr<ipc::BridgeHandle> server_;
};

}  // namespace engine::testing
