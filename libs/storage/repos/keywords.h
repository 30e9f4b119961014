#pragma once

// A project's keywords: the search ideas the user tracks. A label is trimmed,
// 1 to 200 characters, and unique within its project ignoring ASCII case.
#include <array>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "quor-core/choices.h"
#include "quor-core/text/name_text.h"
#include "quor-core/time.h"
#include "storage/connection.h"
#include "storage/enum_column.h"
#include "storage/error.h"
#include "storage/row.h"

namespace storage::repos {

using quor_core::KeywordSource;

struct Keyword {
  std::int64_t id = 0;
  std::int64_t project_id = 0;
  std::string label;
  KeywordSource source = KeywordSource::Manual;
  quor_core::KeywordSection section = quor_core::KeywordSection::Listing;
  bool hidden = false;  // stays stored but takes no part in rank checks
  quor_core::TimePoint created_at;
  quor_core::TimePoint updated_at;

  friend bool operator==(const Keyword&, const Keyword&) = default;
};

inline constexpr std::size_t kMaxKeywordChars = quor_core::kMaxNameChars;

std::expected<Keyword, StorageError> map_keyword_row(const Row& row);

std::expected<Keyword, StorageError> get_keyword(Connection& conn, std::int64_t id);
// The label is trimmed and compared ignoring ASCII case.
std::expected<std::optional<Keyword>, StorageError> find_keyword_by_label(Connection& conn,
                                                                          std::int64_t project_id,
                                                                          std::string_view label);
// The keyword when it belongs to the project, else nothing.
std::expected<std::optional<Keyword>, StorageError> find_project_keyword(Connection& conn,
                                                                         std::int64_t project_id,
                                                                         std::int64_t keyword_id);
// By ascending id.
std::expected<std::vector<Keyword>, StorageError> list_keywords(Connection& conn,
                                                                std::int64_t project_id);
// Conflict "keyword '<label>' already exists" when the project has the label
// in any letter case; Invalid for an empty or over-long label; NotFound
// "project" for a project id without a project.
std::expected<Keyword, StorageError> insert_keyword(Connection& conn, std::int64_t project_id,
                                                    std::string_view label, KeywordSource source,
                                                    quor_core::KeywordSection section,
                                                    quor_core::TimePoint now);
// A change of letter case only is not a conflict.
std::expected<Keyword, StorageError> rename_keyword(Connection& conn, std::int64_t id,
                                                    std::string_view label,
                                                    quor_core::TimePoint now);
std::expected<Keyword, StorageError> set_keyword_hidden(Connection& conn, std::int64_t id,
                                                        bool hidden, quor_core::TimePoint now);
// Its terms and rank alerts go with it; shared search snapshots stay.
std::expected<void, StorageError> delete_keyword(Connection& conn, std::int64_t id);

}  // namespace storage::repos

namespace storage {

template <>
struct EnumColumn<repos::KeywordSource>
    : NamedEnum<EnumColumn<repos::KeywordSource>, repos::KeywordSource> {
  static constexpr std::string_view kName = "KeywordSource";
  static constexpr auto kTexts = quor_core::kKeywordSourceNames;
};

template <>
struct EnumColumn<quor_core::KeywordSection>
    : NamedEnum<EnumColumn<quor_core::KeywordSection>, quor_core::KeywordSection> {
  static constexpr std::string_view kName = "Section";
  static constexpr auto kTexts = quor_core::kKeywordSectionNames;
};

}  // namespace storage
