/*
 * Assigns each selected keyword a search phrase in each selected market of a project. add_phrases
 * reads and filters the project's markets and keywords, then asks the translator once for all
 * markets not searched in English. write_phrases then stores one phrase per keyword and market, as
 * choose_phrase picks it, in a single transaction. A cancelled translation returns before anything
 * is written; any other translation failure is returned only after the good phrases are written
 * and the change is announced.
 */
#include "engine/workflows/add_phrases.h"

#include <algorithm>

#include "engine/base/args.h"
#include "engine/base/db_call.h"
#include "engine/workflows/localize_phrases.h"
#include "quor-core/markets.h"
#include "quor-core/text/ascii.h"
#include "quor-core/text/phrase.h"
#include "storage/repos/keywords.h"
#include "storage/repos/project_markets.h"
#include "storage/repos/terms.h"
#include "storage/transaction.h"

namespace engine::workflows {
namespace {

namespace repos = storage::repos;
using ai::tasks::LocalizedKeyword;
using storage::Connection;
using storage::StorageError;

// An absent list accepts every value. A present but empty list accepts none, so nothing is left
// and add_phrases returns early.
template <typename T>
bool listed(const std::optional<std::vector<T>>& list, const T& value) {
  return !list || std::find(list->begin(), list->end(), value) != list->end();
}

// The phrase text and the source stored with it: Verbatim for the label, Ai for a translation.
struct Phrase {
  std::string text;
  repos::TermSource source;
};

// The label where the store is searched in English; elsewhere the agent's
// phrase, else the label. A market whose translation failed gets nothing:
// it keeps what it has until a later localisation.
std::optional<Phrase> choose_phrase(const repos::Keyword& keyword,
                                    const quor_core::MarketInfo& market,
                                    const Translations& translations) {
  if (market.english_search) return Phrase{keyword.label, repos::TermSource::Verbatim};
  // Only the first answer for this country whose keyword equals the label, ignoring ASCII case,
  // counts. If it normalises to empty, the loop breaks and the fallbacks below decide.
  for (const LocalizedKeyword& answer : translations.phrases) {
    if (answer.country != market.country ||
        !quor_core::equals_ignoring_ascii_case(answer.keyword, keyword.label)) {
      continue;
    }
    std::string phrase = quor_core::normalize_phrase(answer.phrase);
    if (!phrase.empty()) return Phrase{std::move(phrase), repos::TermSource::Ai};
    break;
  }
  if (translations.failure) return std::nullopt;
  return Phrase{keyword.label, repos::TermSource::Verbatim};
}

std::expected<void, StorageError> write_phrases(
    Connection& conn, const std::vector<repos::Keyword>& keywords,
    const std::vector<const quor_core::MarketInfo*>& markets, const Translations& translations,
    quor_core::TimePoint now) {
  // All upserts share one transaction, so a failing read or upsert returns before the commit.
  auto transaction = TRY(storage::Transaction::begin(conn));
  for (const repos::Keyword& keyword : keywords) {
    for (const quor_core::MarketInfo* market : markets) {
      auto existing = TRY(repos::get_keyword_term(conn, keyword.id, market->country));
      // A manually set term is never overwritten, whatever the translation holds.
      if (existing && existing->source == repos::TermSource::Manual) continue;
      const std::optional<Phrase> phrase = choose_phrase(keyword, *market, translations);
      if (!phrase) continue;
      TRY(repos::upsert_term(conn, keyword.id, market->country, phrase->text, phrase->source, now));
    }
  }
  return transaction.commit();
}

}  // namespace

std::expected<void, ApiError> add_phrases(
    const Engine& engine, const ai::AiRunner* translator, std::stop_token stop,
    const repos::Project& project, const std::optional<std::vector<std::int64_t>>& keyword_ids,
    const std::optional<std::vector<std::string>>& markets) {
  auto countries = TRY(with_db(engine.db(), [&](Connection& conn) {
    return repos::list_project_markets(conn, project.id);
  }));
  // Filtering starts from the project's own markets. Given {"US", "XX"} on a project tracking
  // {"US", "DE"}, only "US" is left.
  std::erase_if(countries, [&](const std::string& country) { return !listed(markets, country); });
  auto keywords = TRY(with_db(
      engine.db(), [&](Connection& conn) { return repos::list_keywords(conn, project.id); }));
  // Keyword ids from the list that belong to other projects never appear here, because the list
  // comes from this project.
  std::erase_if(keywords, [&](const repos::Keyword& k) { return !listed(keyword_ids, k.id); });
  if (keywords.empty() || countries.empty()) return {};

  std::vector<const quor_core::MarketInfo*> infos;
  for (const std::string& country : countries) {
    // An unparsable market ends the call before any translation is asked for.
    infos.push_back(TRY(parse_market_arg(project.store, country)));
  }
  std::vector<const quor_core::MarketInfo*> to_translate;
  // Only markets not searched in English need the translator. Without a translator, or with no
  // such market, translations stays empty and choose_phrase falls back to the label.
  std::copy_if(infos.begin(), infos.end(), std::back_inserter(to_translate),
               [](const quor_core::MarketInfo* market) { return !market->english_search; });
  Translations translations;
  if (translator && !to_translate.empty()) {
    std::vector<std::string> labels;
    for (const repos::Keyword& keyword : keywords) labels.push_back(keyword.label);
    translations = localize_phrases(*translator, std::move(stop), project, to_translate, labels);
  }
  // A stop ends the work where it is; any other failure of the translation
  // still leaves every phrase that is known good written, so no keyword is
  // left without a market that needs no translation.
  if (translations.failure && translations.failure->is(ErrorCode::Cancelled))
    return std::unexpected(std::move(*translations.failure));
  auto now = engine.clock().now();
  TRY(with_db(engine.db(), [&](Connection& conn) {
    return write_phrases(conn, keywords, infos, translations, now);
  }));
  // The change is announced even when a translation failure is about to be returned, since phrases
  // were written.
  emit_project_changed(engine, project.id);
  if (translations.failure) return std::unexpected(std::move(*translations.failure));
  return {};
}

}  // namespace engine::workflows
