/*
 * Tests the keyword and term repositories: inserting keywords with trimming and case-insensitive
 * duplicate checks, renaming, hiding and deleting them, upserting one term per keyword and
 * country, and listing the phrases of a project's markets. SetUp makes two projects with distinct
 * store app ids and gives only the first the markets us and de. add() and term() write to the
 * first project at kT1 unless told otherwise.
 */
#include <gtest/gtest.h>

#include "libs/storage/tests/storage_fixture.h"
#include "storage/repos/keywords.h"
#include "storage/repos/project_markets.h"
#include "storage/repos/projects.h"
#include "storage/repos/terms.h"

namespace storage::repos {
namespace {

using quor_core::KeywordSection;
using storage::testing::ok;
using storage::testing::query_int;

using storage::testing::kT1;
using storage::testing::kT2;

// Two projects; the first tracked in us and de.
class KeywordsTest : public storage::testing::StorageTest {
 protected:
  void SetUp() override {
    for (const char* id : {"1", "2"}) {
      auto p = insert_project(
          conn(),
          NewProject(quor_core::Store::Apple, ProjectKind::Mine, "App", "us").with_store_app_id(id),
          kT1);
      ASSERT_TRUE(p) << p.error().message();
      projects_.push_back(p->id);
    }
    const std::vector<std::string> markets = {"us", "de"};
    // list_project_market_phrases filters terms by this list, which is why a term in fr stays out
    // later.
    ASSERT_TRUE(replace_project_markets(conn(), projects_[0], markets));
  }

  Keyword add(std::string_view label, std::int64_t project = 0) {
    // A project of 0 selects the first fixture project.
    auto k = insert_keyword(conn(), project ? project : projects_[0], label, KeywordSource::Manual,
                            KeywordSection::Listing, kT1);
    EXPECT_TRUE(k) << k.error().message();
    return k.value_or(Keyword{});
  }

  Term term(const Keyword& k, std::string_view country, std::string_view phrase) {
    auto t = upsert_term(conn(), k.id, country, phrase, TermSource::Verbatim, kT1);
    EXPECT_TRUE(t) << t.error().message();
    return t.value_or(Term{});
  }

  std::vector<std::int64_t> projects_;
};

TEST_F(KeywordsTest, InsertTrimsAndFindsIgnoringCase) {
  const Keyword k = add("  sleep sounds  ");
  EXPECT_EQ(k.label, "sleep sounds");
  EXPECT_EQ(k.source, KeywordSource::Manual);
  EXPECT_EQ(k.section, KeywordSection::Listing);
  EXPECT_FALSE(k.hidden);
  EXPECT_EQ(k.created_at, kT1);
  // Lookup trims and ignores case, and stays within one project: the second project finds nothing.
  const auto found = find_keyword_by_label(conn(), projects_[0], "  SLEEP Sounds ").value();
  ASSERT_TRUE(found);
  EXPECT_EQ(found->id, k.id);
  EXPECT_EQ(find_keyword_by_label(conn(), projects_[1], "sleep sounds").value(), std::nullopt);
}

TEST_F(KeywordsTest, InsertErrorsSayWhatWentWrong) {
  add("photo editor");
  // A label of exactly kMaxKeywordChars characters; one more must be refused.
  const std::string at_limit(kMaxKeywordChars, 'k');
  struct Case {
    std::string label;
    std::int64_t project;
    std::string message;
  };
  // Duplicates match ignoring case and the message quotes the new label; the length message states
  // the limit as 200.
  const std::vector<Case> cases = {
      {"Photo Editor", projects_[0], "conflict: keyword 'Photo Editor' already exists"},
      {"   ", projects_[0], "invalid input: keyword must not be empty"},
      {at_limit + "k", projects_[0], "invalid input: keyword exceeds 200 characters"},
      {"new label", 999, "project 999 not found"},
  };
  for (const Case& c : cases) {
    auto result =
        insert_keyword(conn(), c.project, c.label, KeywordSource::Ai, KeywordSection::Idea, kT1);
    ASSERT_FALSE(result) << c.message;
    EXPECT_EQ(result.error().message(), c.message);
  }
  add("Photo Editor", projects_[1]);  // another project may have it
  // Trimming comes before the length check, so the padded label at the limit is accepted.
  add("  " + at_limit + "  ");
}

TEST_F(KeywordsTest, RenameHideAndDelete) {
  const Keyword photo = add("photo editor");
  const Keyword other = add("collage");

  // Renaming to a recasing of its own label does not conflict with itself.
  const Keyword recased = rename_keyword(conn(), photo.id, "Photo Editor", kT2).value();
  EXPECT_EQ(recased.label, "Photo Editor");
  EXPECT_EQ(recased.updated_at, kT2);
  // Another keyword cannot take a label equal ignoring case; the message quotes it trimmed.
  EXPECT_EQ(rename_keyword(conn(), other.id, " PHOTO editor", kT2).error().message(),
            "conflict: keyword 'PHOTO editor' already exists");

  EXPECT_TRUE(set_keyword_hidden(conn(), other.id, true, kT2).value().hidden);
  EXPECT_FALSE(set_keyword_hidden(conn(), other.id, false, kT2).value().hidden);

  term(photo, "us", "photo editor");
  ASSERT_TRUE(delete_keyword(conn(), photo.id));
  // Deleting the keyword also removed its us term.
  EXPECT_TRUE(list_project_terms(conn(), projects_[0]).value().empty());
  for (const auto& missing :
       {rename_keyword(conn(), photo.id, "x", kT2), set_keyword_hidden(conn(), photo.id, true, kT2),
        get_keyword(conn(), photo.id)}) {
    // Every call on the deleted id, delete included, reports not found.
    EXPECT_EQ(missing.error().message(), "keyword " + std::to_string(photo.id) + " not found");
  }
  EXPECT_EQ(delete_keyword(conn(), photo.id).error().message(),
            "keyword " + std::to_string(photo.id) + " not found");

  std::vector<std::int64_t> ids;
  add("b");
  add("a");
  for (const Keyword& k : ok(list_keywords(conn(), projects_[0]))) ids.push_back(k.id);
  // "a" was added after "b" yet follows it, so the list is in id order, not label order; the 3 are
  // collage, b and a.
  EXPECT_TRUE(std::is_sorted(ids.begin(), ids.end()));
  EXPECT_EQ(ids.size(), 3u);
}

TEST_F(KeywordsTest, UpsertTermKeepsTheRowAndItsCreationTime) {
  const Keyword k = add("photo editor");
  const Term first = term(k, " US", " photo editor ");
  // Country is trimmed and lower-cased, the phrase trimmed.
  EXPECT_EQ(first.country, "us");
  EXPECT_EQ(first.phrase, "photo editor");

  const Term second =
      upsert_term(conn(), k.id, "us", "photo edit", TermSource::Manual, kT2).value();
  // The same keyword and country update the existing row: same id and created_at, with new phrase,
  // source and updated_at.
  EXPECT_EQ(second.id, first.id);
  EXPECT_EQ(second.created_at, kT1);
  EXPECT_EQ(second.updated_at, kT2);
  EXPECT_EQ(second.phrase, "photo edit");
  EXPECT_EQ(second.source, TermSource::Manual);

  // A three-letter code such as usa is refused as invalid input.
  EXPECT_EQ(upsert_term(conn(), k.id, "usa", "x", TermSource::Manual, kT2).error().message(),
            "invalid input: invalid country code 'usa'");
  EXPECT_EQ(upsert_term(conn(), k.id, "us", "  ", TermSource::Manual, kT2).error().message(),
            "invalid input: phrase must not be empty");
  auto orphan = upsert_term(conn(), 999, "us", "x", TermSource::Manual, kT2);
  ASSERT_FALSE(orphan);
  // Keyword 999 does not exist, so the foreign key refuses the term as a constraint violation.
  EXPECT_TRUE(orphan.error().is_constraint_violation());

  // Lookup accepts the country in upper case.
  EXPECT_EQ(get_keyword_term(conn(), k.id, "US").value()->id, first.id);
  // delete_term returns false when the keyword has no term in that country and true when one was
  // removed.
  EXPECT_FALSE(delete_term(conn(), k.id, "de").value());
  EXPECT_TRUE(delete_term(conn(), k.id, "us").value());
  EXPECT_EQ(get_keyword_term(conn(), k.id, "us").value(), std::nullopt);
}

TEST_F(KeywordsTest, MarketPhrasesSkipHiddenKeywordsOtherMarketsAndCaseTwins) {
  const Keyword visible = add("photo editor");
  const Keyword twin = add("photo editing");
  const Keyword hidden = add("hidden one");
  term(visible, "us", "photo editor");
  term(visible, "de", "fotoeditor");
  term(visible, "fr", "editeur photo");  // fr is not a market of the project
  term(twin, "us", "Photo Editor");
  term(hidden, "us", "zzz hidden");
  ASSERT_TRUE(set_keyword_hidden(conn(), hidden.id, true, kT1));

  const auto pairs = list_project_market_phrases(conn(), projects_[0]).value();
  // Two pairs remain: fr is not a market, the hidden keyword is skipped, and the two us phrases
  // equal ignoring case collapse to one, though which twin survives is not fixed. Pairs come
  // sorted by country.
  ASSERT_EQ(pairs.size(), 2u);
  EXPECT_EQ(pairs[0].country, "de");
  EXPECT_EQ(pairs[0].phrase, "fotoeditor");
  EXPECT_EQ(pairs[1].country, "us");
  EXPECT_TRUE(pairs[1].phrase == "photo editor" || pairs[1].phrase == "Photo Editor");

  std::vector<std::pair<std::int64_t, std::string>> terms;
  for (const Term& t : ok(list_project_terms(conn(), projects_[0]))) {
    terms.emplace_back(t.keyword_id, t.country);
  }
  // The term list keeps all five, hidden and non-market ones included, ordered by keyword id and
  // then country.
  EXPECT_EQ(terms, (std::vector<std::pair<std::int64_t, std::string>>{{visible.id, "de"},
                                                                      {visible.id, "fr"},
                                                                      {visible.id, "us"},
                                                                      {twin.id, "us"},
                                                                      {hidden.id, "us"}}));
  EXPECT_EQ(query_int(conn(), "SELECT count(*) FROM terms"), 5);
}

}  // namespace
}  // namespace storage::repos
