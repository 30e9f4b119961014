#pragma once

// Shared set-up of the client tests: a fake Play web host, a manual clock,
// the HTTP client over both, and a migrated database in a temporary folder.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "libs/storage/tests/storage_fixture.h"
#include "netkit/http_client.h"
#include "quor-core/clock.h"
#include "storage/shared_connection.h"
#include "store-google/client.h"
#include "tests/fakes/fake_server.h"

namespace store_google::testing {

// A migrated database in a folder removed afterwards.
class TempDatabase {
 public:
  TempDatabase();
  const storage::SharedConnection& db() const { return *db_; }

 private:
  storage::testing::TempDir dir_;
  std::optional<storage::SharedConnection> db_;
};

using storage::testing::field;
using storage::testing::LogCapture;

class PlayServerTest : public ::testing::Test {
 protected:
  PlayServerTest();

  // A client of the fake host (unless the configuration names another).
  GooglePlayClient make_client(PlayConfig config = {},
                               std::shared_ptr<DetailsStore> store = nullptr) const;

  // The requests that reached `path`, in order.
  std::vector<fakes::Request> requests_to(std::string_view path) const;

  fakes::FakeServer server_;
  std::shared_ptr<quor_core::ManualClock> clock_;
  netkit::HttpClient http_;
};

}  // namespace store_google::testing
