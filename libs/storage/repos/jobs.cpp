#include "storage/repos/jobs.h"

#include <string>

#include "quor-core/log.h"
#include "quor-core/try.h"

namespace storage::repos {

std::expected<std::int64_t, StorageError> requeue_interrupted_jobs(Connection& conn) {
  const auto requeued =
      TRY(conn.execute("UPDATE jobs SET state = 'queued', started_at = NULL, done_units = 0 WHERE "
                       "state = 'running'"));
  if (requeued > 0) {
    quor_core::log::info("engine::jobs", "requeued interrupted jobs",
                         {{"n", std::to_string(requeued)}});
  }
  return requeued;
}

}  // namespace storage::repos
