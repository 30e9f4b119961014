/*
 * Tests for the per-project optimizer state and creative draft repositories. An optimizer state is
 * one JSON row per project whose revision rises by one with each save and starts again at 1 after
 * a delete. save_optimizer_state_at takes the revision the caller read and fails with a conflict
 * when another connection has saved since, keeping that writer's row. Unknown projects, JSON that
 * fails to be written as text and unreadable stored revisions all leave the table unchanged. A
 * creative draft is a single row that each save replaces.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include <nlohmann/json.hpp>

#include "libs/storage/tests/storage_fixture.h"
#include "storage/own/sql_access.h"
#include "storage/repos/optimizer_state.h"

namespace storage::repos {
namespace {

using nlohmann::json;
using storage::testing::ok;
using storage::testing::query_int;

using storage::testing::kT1;
using storage::testing::kT2;

class OptimizerStateTest : public storage::testing::StorageTest {
 protected:
  void SetUp() override { project_ = add_project("1"); }

  // Saves for the fixture's project and unwraps the result, so a failed save fails the test at
  // once.
  StoredOptimizerState save(const json& document, quor_core::TimePoint now = kT1) {
    return ok(save_optimizer_state(conn(), project_, document, now));
  }

  // A second connection to the same file, as another writer would hold.
  Connection other() { return Connection::open(database_file(dir_.path())).value(); }

  std::int64_t project_ = 0;
};

TEST_F(OptimizerStateTest, EachSaveRaisesTheRevisionAndAClearStartsOver) {
  EXPECT_EQ(ok(get_optimizer_state(conn(), project_)), std::nullopt);
  const StoredOptimizerState first = save(json{{"step", "draft"}, {"locales", json::array()}});
  EXPECT_EQ(first.project_id, project_);
  EXPECT_EQ(first.revision, 1u);
  EXPECT_EQ(first.schema_version, 1u);
  // Keys come out sorted, as nlohmann::json objects keep them, with no whitespace.
  EXPECT_EQ(first.state, R"({"locales":[],"step":"draft"})");
  EXPECT_EQ(first.updated_at, kT1);
  for (std::uint64_t revision : {2u, 3u}) {
    const json document = {{"n", revision}};
    const StoredOptimizerState saved = save(document, kT2);
    EXPECT_EQ(saved.revision, revision);
    EXPECT_EQ(json::parse(saved.state), document);
    EXPECT_EQ(saved.updated_at, kT2);
  }
  // A second delete of an absent state is not an error, and the save after a delete starts again
  // at revision 1.
  ok(delete_optimizer_state(conn(), project_));
  EXPECT_EQ(ok(get_optimizer_state(conn(), project_)), std::nullopt);
  ok(delete_optimizer_state(conn(), project_));
  EXPECT_EQ(save(json::object()).revision, 1u);
}

// Two editors race: each read revision `read`, the other one saved first.
TEST_F(OptimizerStateTest, ASaveBehindAnotherWriterIsAConflictAndLeavesTheirRow) {
  struct Race {
    bool stored_before;    // a row existed when both editors read
    std::uint64_t read;    // the revision our editor read
    std::uint64_t theirs;  // the revision the other writer stored
  };
  // In the second race no row existed, so the revision our editor read is 0 and the other writer's
  // insert made revision 1; in both races our read is one behind.
  for (const Race race : {Race{true, 1, 2}, Race{false, 0, 1}}) {
    SCOPED_TRACE(race.read);
    ok(sql_of(conn()).execute("DELETE FROM optimizer_state"));
    if (race.stored_before) save(json{{"by", "us"}});
    // A second connection to the same file plays the other editor, so the conflict is detected
    // across connections and not just within one.
    Connection writer = other();
    EXPECT_EQ(ok(save_optimizer_state(writer, project_, json{{"by", "them"}}, kT2)).revision,
              race.theirs);

    const auto lost =
        save_optimizer_state_at(conn(), project_, json{{"by", "us again"}}, race.read, kT1);
    ASSERT_FALSE(lost);
    ASSERT_TRUE(lost.error().is<StorageError::Conflict>());
    EXPECT_EQ(lost.error().message(), "conflict: optimizer state " + std::to_string(project_) +
                                          " was changed by another edit");
    const StoredOptimizerState kept = *ok(get_optimizer_state(conn(), project_));
    EXPECT_EQ(kept.revision, race.theirs);
    EXPECT_EQ(kept.state, R"({"by":"them"})");
    EXPECT_EQ(kept.updated_at, kT2);
  }
}

TEST_F(OptimizerStateTest, BadRowsAndUnknownProjectsWriteNothing) {
  auto orphan = save_optimizer_state(conn(), 999, json::object(), kT1);
  ASSERT_FALSE(orphan);
  EXPECT_TRUE(orphan.error().is_constraint_violation());
  auto draft = save_creative_draft(conn(), 999, json::object(), kT1);
  ASSERT_FALSE(draft);
  EXPECT_TRUE(draft.error().is_constraint_violation());
  // A value the JSON dump rejects fails with a json error before any row is written.
  EXPECT_TRUE(save_optimizer_state(conn(), project_, json("\xff"), kT1)
                  .error()
                  .message()
                  .starts_with("json error: "));
  EXPECT_EQ(query_int(conn(), "SELECT count(*) FROM optimizer_state"), 0);

  save(json::object());
  // A negative stored revision makes the next save fail converting column 2 of the stored row, and
  // the row still holds -1 afterwards, so the failed save wrote nothing.
  ok(sql_of(conn()).execute("UPDATE optimizer_state SET revision = -1"));
  EXPECT_EQ(save_optimizer_state(conn(), project_, json{{"a", 1}}, kT2).error().message(),
            "database error: conversion failed at column 2: revision -1 out of range");
  EXPECT_EQ(query_int(conn(), "SELECT revision FROM optimizer_state"), -1);
}

TEST_F(OptimizerStateTest, ACreativeDraftIsOneRowReplacedBySaves) {
  ok(save_creative_draft(conn(), project_, json{{"captions", {"a"}}}, kT1));
  ok(save_creative_draft(conn(), project_, json{{"captions", {"b", "c"}}}, kT2));
  // Concatenating the draft and updated_at checks both the stored JSON text and the millisecond
  // time of the second save in one value.
  const auto stored = ok(sql_of(conn()).query_one(
      "SELECT draft || '@' || updated_at FROM creative_drafts WHERE project_id = ?1",
      [](const Row& r) { return r.get<std::string>(0); }, project_));
  EXPECT_EQ(stored, R"({"captions":["b","c"]}@2000)");
  EXPECT_EQ(query_int(conn(), "SELECT count(*) FROM creative_drafts"), 1);
}

}  // namespace
}  // namespace storage::repos
