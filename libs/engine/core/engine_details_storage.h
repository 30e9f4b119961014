#pragma once

// The database-backed DetailsStorage of the Google Play client: Play app
// details and texts survive a restart in the app_cache tables. A database
// failure never reaches the Play client: it is logged as a warning and reads
// as a miss (or a dropped write), so the client fetches the page again.
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "storage/shared_connection.h"
#include "store-google/details_storage.h"

namespace engine {

class EngineDetailsStorage final : public store_google::DetailsStorage {
 public:
  // Each operation holds the connection's lock for one repository call.
  explicit EngineDetailsStorage(storage::SharedConnection db) : db_(std::move(db)) {}

  std::vector<store_google::CachedDetails> read(std::span<const std::string> packages,
                                                quor_core::TimePoint cutoff) override;
  std::vector<store_google::CachedText> read_text(std::span<const std::string> packages,
                                                  std::string_view language,
                                                  quor_core::TimePoint cutoff) override;
  void write(const store_google::CachedDetails& details,
             const store_google::CachedText& text) override;

 private:
  storage::SharedConnection db_;
};

}  // namespace engine
