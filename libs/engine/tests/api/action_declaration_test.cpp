// The reader's kinds, keys and names against the API declaration text, which
// tells the page and AI clients how to write actions.
#include <gtest/gtest.h>

#include <span>
#include <utility>
#include <variant>
#include <vector>

#include "engine/api/action.h"
#include "engine/api/action_union.h"
#include "engine/api/declaration_groups.h"
#include "engine/api/declarations.h"
#include "libs/engine/tests/action_cases.h"

namespace engine::api {
namespace {

namespace json = quor_core::json;

// The same keys in the same order; a field the text marks optional is not
// required by the reader.
void expect_same_fields(const json::RecordDescriptor& record, std::span<const Field> declared) {
  // Labels every failure below with the record's name, since the same helper runs for many
  // records.
  SCOPED_TRACE(record.name);
  // Stops before the loop when the counts differ, so indexing both sequences by i stays in range;
  // a reordered or renamed key then shows up as a key mismatch at its position.
  ASSERT_EQ(record.fields.size(), declared.size());
  for (std::size_t i = 0; i < declared.size(); ++i) {
    EXPECT_EQ(record.fields[i].key, declared[i].name);
    // Only one direction is checked: a field the text marks optional must not be required by the
    // reader, but a reader-optional field that the text calls required still passes.
    if (declared[i].optional) {
      EXPECT_NE(record.fields[i].presence, json::Presence::kRequired) << declared[i].name;
    }
  }
}

// Finds the union declared under union_name and compares it with the reader's records position by
// position; tags is read at the same positions as records, so it needs at least as many entries.
void expect_same_variants(std::span<const json::RecordDescriptor* const> records,
                          std::span<const std::string_view> tags, std::string_view union_name) {
  const Declaration* declared = find_declaration(union_name);
  ASSERT_NE(declared, nullptr) << union_name;
  ASSERT_EQ(declared->variants.size(), records.size());
  for (std::size_t i = 0; i < records.size(); ++i) {
    EXPECT_EQ(declared->variants[i].tag, tags[i]);
    expect_same_fields(*records[i], declared->variants[i].fields);
  }
}

// The reader's variant order must match the declared union and the tag list, and the union text,
// wrapped as an exported type line, must yield the same tags in the same order.
TEST(ActionDeclaration, KindsAndFieldsMatchTheDeclaredUnion) {
  expect_same_variants(records_of<Action>(), kActionTags, "Action");
  EXPECT_EQ(action_tags("export type Action = " + action_union_text() + ";\n"),
            std::vector<std::string>(kActionTags.begin(), kActionTags.end()));
}

TEST(ActionDeclaration, CarriedRecordsMatchTheirDeclarations) {
  // Tags are compared by position, so this list must follow the declared variant order.
  constexpr std::string_view kStores[] = {"apple", "google"};
  expect_same_variants(records_of<ConsoleCredentials>(), kStores, "ConsoleCredentials");
  expect_same_variants(records_of<PopularityCredentials>(), popularity_source_names(),
                       "PopularityCredentials");
  // ListingPatch and CreativeEvent are plain records, not unions, so their fields are compared
  // directly; their declarations are used without a null check.
  expect_same_fields(json_record(json::Tag<ListingPatch>{}),
                     find_declaration("ListingPatch")->fields);
  expect_same_fields(json_record(json::Tag<CreativeEvent>{}),
                     find_declaration("CreativeEvent")->fields);
}

// Compares an enumeration's wire names with the values declared under name, in order; both are
// copied into vectors so that a mismatch prints the two lists.
template <typename E>
void expect_same_names(std::string_view name) {
  SCOPED_TRACE(name);
  const Declaration* declared = find_declaration(name);
  ASSERT_NE(declared, nullptr);
  const EnumNames names = json_enum_names(json::Tag<E>{});
  EXPECT_EQ(std::vector(names.begin(), names.end()),
            std::vector(declared->values.begin(), declared->values.end()));
}

TEST(ActionDeclaration, EnumerationsMatchTheirDeclarations) {
  expect_same_names<AddKind>("AddKind");
  // The declared name can differ from the C++ type name, as here, where CheckSchedule is checked
  // against Schedule.
  expect_same_names<quor_core::CheckSchedule>("Schedule");
  expect_same_names<quor_core::KeywordSection>("KeywordSection");
  expect_same_names<quor_core::AiProviderId>("AiProviderId");
  expect_same_names<LocalizeScope>("LocalizeScope");
  expect_same_names<CopyField>("CopyField");
  expect_same_names<ExportFormat>("ExportFormat");
  expect_same_names<quor_core::AssistantScope>("AssistantScope");
  expect_same_names<quor_core::ImportFormat>("ImportFormat");
  expect_same_names<McpClientId>("McpClientId");
  expect_same_names<quor_core::AlertDigest>("AlertDigest");
  expect_same_names<AlertChannelId>("AlertChannelId");
  expect_same_names<FeedbackKind>("FeedbackKind");
}

}  // namespace
}  // namespace engine::api
