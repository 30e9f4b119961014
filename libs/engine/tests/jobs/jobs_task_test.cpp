/*
 * Checks that every job task variant is written as compact JSON, reads back equal, and reports the
 * right job kind and project id. It also checks that stored JSON texts either read as the expected
 * task or fail with the reader's exact error message. The first test runs each StoredCase through
 * job_task_to_value, read_job_task, job_kind and job_project_id. The second parses each ReadCase
 * with quor_core::json::read_text and then calls read_job_task. Error texts are compared verbatim,
 * so any change to the reader's wording fails these tests.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/jobs/job_task.h"
#include "engine/jobs/job_task_json.h"
#include "quor-core/json/record.h"

namespace engine::jobs {
namespace {

using api::CopyField;
using api::LocalizeScope;
using quor_core::AiProviderId;
using quor_core::AssistantScope;
using quor_core::ImportFormat;
using quor_core::Store;

// One round-trip case: the task, the exact text dump() must produce, the kind it maps to, and the
// project id it reports. The id is nullopt for tasks without a project, such as AddAll or an
// Import with no project id.
struct StoredCase {
  JobTask task;
  std::string text;
  JobKind kind;
  std::optional<std::int64_t> project_id;
};

TEST(JobTaskTest, EveryKindIsStoredCompactlyWithSortedKeysAndReadsBack) {
  // Kinds are not one per tag. setup_project and add_all both map to Resync, and the optimizer_*
  // tags and creative all map to Optimizer. The table also pins edge values: string escapes are
  // kept, duplicate keyword ids keep their order, 4294967295 (the largest u32) is a valid count,
  // and Import accepts an empty path and a negative project id. Absent optionals are written as
  // null, never dropped.
  const std::vector<StoredCase> cases = {
      {task::SetupProject{4, true}, R"({"brainstorm":true,"project_id":4,"task":"setup_project"})",
       JobKind::Resync, 4},
      {task::Brainstorm{5}, R"({"project_id":5,"task":"brainstorm"})", JobKind::Brainstorm, 5},
      {task::AddAll{Store::Google}, R"({"store":"google","task":"add_all"})", JobKind::Resync,
       std::nullopt},
      {task::Suggest{6, 3, "fit\"ness\n"},
       R"({"count":3,"hint":"fit\"ness\n","project_id":6,"task":"suggest"})", JobKind::Suggest, 6},
      {task::Localize{7, std::vector<std::int64_t>{3, 3, 1}, std::vector<std::string>{}, true},
       R"({"check_after":true,"keyword_ids":[3,3,1],"markets":[],"project_id":7,"task":"localize"})",
       JobKind::Localize, 7},
      {task::Check{12, std::nullopt, false},
       R"({"force":false,"markets":null,"project_id":12,"task":"check"})", JobKind::Check, 12},
      {task::Popularity{8, std::vector<std::string>{"us", "de"}},
       R"({"markets":["us","de"],"project_id":8,"task":"popularity"})", JobKind::Popularity, 8},
      {task::OptimizerStart{9, "en-US", " calm ", AiProviderId::ClaudeCode},
       R"({"ai":"claude_code","directions":" calm ","locale":"en-US","project_id":9,"task":"optimizer_start"})",
       JobKind::Optimizer, 9},
      {task::OptimizerMore{9, 4294967295u, std::nullopt},
       R"({"count":4294967295,"directions":null,"project_id":9,"task":"optimizer_more"})",
       JobKind::Optimizer, 9},
      {task::OptimizerLocalize{3, std::vector<std::string>{"de-DE"}, std::nullopt, true,
                               LocalizeScope::All},
       R"({"directions":null,"locales":["de-DE"],"project_id":3,"remaining":true,"scope":"all","task":"optimizer_localize"})",
       JobKind::Optimizer, 3},
      {task::OptimizerCopy{2, std::vector<CopyField>{CopyField::PromotionalText}, std::nullopt,
                           AiProviderId::Ollama},
       R"({"ai":"ollama","directions":null,"fields":["promotional_text"],"project_id":2,"task":"optimizer_copy"})",
       JobKind::Optimizer, 2},
      {task::Publish{2, "1.4"},
       R"({"listings":null,"project_id":2,"task":"publish","version_string":"1.4"})",
       JobKind::Publish, 2},
      {task::Publish{2, std::nullopt, nlohmann::json::array({{{"locale", "en-US"}}})},
       R"({"listings":[{"locale":"en-US"}],"project_id":2,"task":"publish","version_string":null})",
       JobKind::Publish, 2},
      {task::Creative{7, 3, true, std::nullopt, std::nullopt},
       R"({"ai":null,"captions":3,"directions":null,"event":true,"project_id":7,"task":"creative"})",
       JobKind::Optimizer, 7},
      {task::Assistant{1, "  hi  ", AssistantScope::Optimizer, std::nullopt},
       R"({"ai":null,"project_id":1,"scope":"optimizer","task":"assistant","text":"  hi  "})",
       JobKind::Assistant, 1},
      {task::Import{"keywords.csv", ImportFormat::Csv, std::nullopt, Store::Apple},
       R"({"format":"csv","path":"keywords.csv","project_id":null,"store":"apple","task":"import"})",
       JobKind::Import, std::nullopt},
      {task::Import{"", ImportFormat::Astro, -3, std::nullopt},
       R"({"format":"astro","path":"","project_id":-3,"store":null,"task":"import"})",
       JobKind::Import, -3},
  };
  // SCOPED_TRACE labels any failure with the expected text, so a broken case can be found in the
  // table.
  for (const StoredCase& c : cases) {
    SCOPED_TRACE(c.text);
    // nlohmann::json objects keep their keys in std::map order, so dump() lists them sorted. With
    // no indent argument it also adds no whitespace, which gives the compact expected texts.
    const nlohmann::json value = job_task_to_value(c.task);
    EXPECT_EQ(value.dump(), c.text);
    // The written value is read directly, not reparsed from text, so only the task reader is under
    // test here.
    const auto back = read_job_task(value);
    // The assertion stops the case before *back is dereferenced on an error, and shows the
    // reader's error text.
    ASSERT_TRUE(back.has_value()) << back.error().text;
    EXPECT_EQ(*back, c.task);
    EXPECT_EQ(job_kind(c.task), c.kind);
    EXPECT_EQ(job_project_id(c.task), c.project_id);
  }
}

// One read case: an input JSON text and either the task it must yield or the exact message it must
// fail with.
struct ReadCase {
  std::string text;
  std::variant<JobTask, std::string> expected;  // the task, or the error text
};

TEST(JobTaskTest, StoredTextsReadAsTasksOrFailWithTheReadersTexts) {
  // The expected-list part of an unknown-tag error: all fifteen tags, each in backticks, in the
  // order the reader lists them.
  const std::string all_tags =
      "one of `setup_project`, `brainstorm`, `add_all`, `suggest`, `localize`, `check`, "
      "`popularity`, `optimizer_start`, `optimizer_more`, `optimizer_localize`, "
      "`optimizer_copy`, `publish`, `creative`, `assistant`, `import`";
  // How the reader behaves in these cases. The tag is checked before the body: a bad tag beside a
  // bad project_id reports only the tag. With two "task" keys, the later one wins. In object form,
  // fields are checked in key order, so "force" fails before "project_id". In array form, values
  // are positional after the tag. Trailing defaulted fields may be left out, as with
  // optimizer_localize. An optional field without a default, like creative's ai, still needs its
  // slot: four values for creative fail.
  const std::vector<ReadCase> cases = {
      // The tag, found before anything of the body is read.
      {"null", "invalid type: null, expected internally tagged enum JobTask"},
      {"5", "invalid type: integer `5`, expected internally tagged enum JobTask"},
      {R"({"project_id":5})", "missing field `task`"},
      {"[]", "missing field `task`"},
      {R"({"task":5})", "invalid type: integer `5`, expected variant identifier"},
      {R"({"task":"Brainstorm","project_id":"x"})",
       "unknown variant `Brainstorm`, expected " + all_tags},
      {R"({"task":"check","task":"brainstorm","project_id":1})", task::Brainstorm{1}},
      // Object form: unknown keys skipped, members read in key order.
      {R"({"task":"check","project_id":5,"force":false,"extra":[1,{"x":null}]})",
       task::Check{5, std::nullopt, false}},
      {R"({"task":"brainstorm"})", "missing field `project_id`"},
      {R"({"task":"check","project_id":5})", "missing field `force`"},
      {R"({"task":"check","project_id":5,"force":null})", "invalid type: null, expected a boolean"},
      {R"({"task":"check","force":"yes","project_id":"x"})",
       R"(invalid type: string "yes", expected a boolean)"},
      // A publish queued before it carried the approved listings.
      {R"({"task":"publish","project_id":2,"version_string":"1.4"})", task::Publish{2, "1.4"}},
      {R"({"task":"optimizer_localize","project_id":3})",
       task::OptimizerLocalize{3, std::nullopt, std::nullopt, false, LocalizeScope::Markets}},
      {R"({"task":"optimizer_localize","project_id":3,"scope":null})",
       "invalid type: null, expected string or map"},
      // Numbers.
      {R"({"task":"suggest","project_id":5,"count":4294967295})",
       task::Suggest{5, 4294967295u, std::nullopt}},
      {R"({"task":"suggest","project_id":5,"count":-1})",
       "invalid value: integer `-1`, expected u32"},
      {R"({"task":"suggest","project_id":5,"count":4294967296})",
       "invalid value: integer `4294967296`, expected u32"},
      {R"({"task":"suggest","project_id":5,"count":2.0})",
       "invalid type: floating point `2.0`, expected u32"},
      {R"({"task":"suggest","project_id":5,"count":"3"})",
       R"(invalid type: string "3", expected u32)"},
      {R"({"task":"brainstorm","project_id":9223372036854775808})",
       "invalid value: integer `9223372036854775808`, expected i64"},
      {R"({"task":"localize","project_id":1,"check_after":true,"keyword_ids":[1.5]})",
       "invalid type: floating point `1.5`, expected i64"},
      {R"({"task":"localize","project_id":1,"check_after":true,"keyword_ids":7})",
       "invalid type: integer `7`, expected a sequence"},
      // Enumerations.
      {R"({"task":"add_all","store":"APPLE"})",
       "unknown variant `APPLE`, expected `apple` or `google`"},
      {R"({"task":"add_all","store":{"google":null}})", task::AddAll{Store::Google}},
      {R"({"task":"add_all","store":{}})", "invalid value: map, expected map with a single key"},
      {R"({"task":"add_all","store":{"google":1}})", "invalid type: integer `1`, expected unit"},
      {R"({"task":"add_all","store":1})", "invalid type: integer `1`, expected string or map"},
      {R"({"task":"optimizer_localize","project_id":3,"scope":{"all":{}}})",
       task::OptimizerLocalize{3, std::nullopt, std::nullopt, false, LocalizeScope::All}},
      {R"({"task":"optimizer_localize","project_id":3,"scope":{"all":null,"markets":null}})",
       "invalid value: map, expected map with a single key"},
      {R"({"task":"optimizer_localize","project_id":3,"scope":"ALL"})",
       "unknown variant `ALL`, expected `markets` or `all`"},
      {R"({"task":"creative","project_id":3,"ai":"claude"})",
       "unknown variant `claude`, expected one of `claude_code`, `codex`, `opencode`, `ollama`"},
      // Array form: optional fields still take their place.
      {R"(["check",5,null,true])", task::Check{5, std::nullopt, true}},
      {R"(["check",5])",
       "invalid length 1, expected struct variant JobTask::Check with 3 elements"},
      {R"(["check",5,null,true,0])", "invalid length 4, expected 3 elements in sequence"},
      {R"(["brainstorm",5,6])", "invalid length 2, expected 1 element in sequence"},
      {R"(["optimizer_localize",3,null,null])",
       task::OptimizerLocalize{3, std::nullopt, std::nullopt, false, LocalizeScope::Markets}},
      {R"(["creative",7,3,true,null])",
       "invalid length 4, expected struct variant JobTask::Creative with 5 elements"},
  };
  for (const ReadCase& c : cases) {
    SCOPED_TRACE(c.text);
    // Every input here is valid JSON, so this assertion only guards the setup; the case tests
    // read_job_task, not the text parser.
    const auto value = quor_core::json::read_text<nlohmann::json>(c.text);
    ASSERT_TRUE(value.has_value()) << value.error().message();
    const auto task = read_job_task(*value);
    // The variant picks the branch: a JobTask means the read must succeed and compare equal, and a
    // string means it must fail with that message.
    if (const auto* expected = std::get_if<JobTask>(&c.expected)) {
      ASSERT_TRUE(task.has_value()) << task.error().text;
      EXPECT_EQ(*task, *expected);
    } else {
      ASSERT_FALSE(task.has_value());
      // The message() form of the error is compared, not the .text field streamed on success
      // failures.
      EXPECT_EQ(task.error().message(), std::get<std::string>(c.expected));
    }
  }
}

}  // namespace
}  // namespace engine::jobs
