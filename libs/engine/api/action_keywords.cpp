/*
 * Gives each keyword, phrase, rank-check and popularity action a constexpr field table and serves
 * it twice: to the JSON reader through json_record, wrapped by reader_of with the kind's
 * descriptor name, and directly through record_fields. Entries list the wire key, the declared
 * type name and, with kOptional, that the key may be left out.
 */
#include "engine/api/action_keywords.h"

#include "engine/api/record_fields.h"

namespace engine::api {

namespace json = quor_core::json;

// All four keys are compulsory; section is read by quor-core's KeywordSection names, and localize
// must be given even when false.
constexpr Field kKeywordAddFields[] = {
    field<&KeywordAdd::project_id>("projectId", "string"),
    field<&KeywordAdd::label>("label", "string"),
    field<&KeywordAdd::localize>("localize", "boolean"),
    field<&KeywordAdd::section>("section", "KeywordSection"),
};

const json::RecordDescriptor& json_record(json::Tag<KeywordAdd>) {
  return reader_of<kKeywordAddFields>("struct variant Action::KeywordAdd");
}

std::span<const Field> record_fields(json::Tag<KeywordAdd>) {
  return kKeywordAddFields;
}

// The keyword is named by id alongside its new label; nothing else about it is carried.
constexpr Field kKeywordUpdateFields[] = {
    field<&KeywordUpdate::id>("id", "string"),
    field<&KeywordUpdate::label>("label", "string"),
};

const json::RecordDescriptor& json_record(json::Tag<KeywordUpdate>) {
  return reader_of<kKeywordUpdateFields>("struct variant Action::KeywordUpdate");
}

std::span<const Field> record_fields(json::Tag<KeywordUpdate>) {
  return kKeywordUpdateFields;
}

// hidden is compulsory, so each request names the state wanted.
constexpr Field kKeywordHideFields[] = {
    field<&KeywordHide::id>("id", "string"),
    field<&KeywordHide::hidden>("hidden", "boolean"),
};

const json::RecordDescriptor& json_record(json::Tag<KeywordHide>) {
  return reader_of<kKeywordHideFields>("struct variant Action::KeywordHide");
}

std::span<const Field> record_fields(json::Tag<KeywordHide>) {
  return kKeywordHideFields;
}

constexpr Field kKeywordRemoveFields[] = {
    field<&KeywordRemove::id>("id", "string"),
};

const json::RecordDescriptor& json_record(json::Tag<KeywordRemove>) {
  return reader_of<kKeywordRemoveFields>("struct variant Action::KeywordRemove");
}

std::span<const Field> record_fields(json::Tag<KeywordRemove>) {
  return kKeywordRemoveFields;
}

// markets may be left out; the optional member keeps none apart from an empty list.
constexpr Field kKeywordLocalizeFields[] = {
    field<&KeywordLocalize::id>("id", "string"),
    field<&KeywordLocalize::markets>("markets", "Array<string>", kOptional),
};

const json::RecordDescriptor& json_record(json::Tag<KeywordLocalize>) {
  return reader_of<kKeywordLocalizeFields>("struct variant Action::KeywordLocalize");
}

std::span<const Field> record_fields(json::Tag<KeywordLocalize>) {
  return kKeywordLocalizeFields;
}

// count is declared number but lands in a uint32; hint is optional free text.
constexpr Field kKeywordsSuggestFields[] = {
    field<&KeywordsSuggest::project_id>("projectId", "string"),
    field<&KeywordsSuggest::count>("count", "number", kOptional),
    field<&KeywordsSuggest::hint>("hint", "string", kOptional),
};

const json::RecordDescriptor& json_record(json::Tag<KeywordsSuggest>) {
  return reader_of<kKeywordsSuggestFields>("struct variant Action::KeywordsSuggest");
}

std::span<const Field> record_fields(json::Tag<KeywordsSuggest>) {
  return kKeywordsSuggestFields;
}

// All three are compulsory; an empty phrase is still a given key.
constexpr Field kTermSetFields[] = {
    field<&TermSet::keyword_id>("keywordId", "string"),
    field<&TermSet::market>("market", "string"),
    field<&TermSet::phrase>("phrase", "string"),
};

const json::RecordDescriptor& json_record(json::Tag<TermSet>) {
  return reader_of<kTermSetFields>("struct variant Action::TermSet");
}

std::span<const Field> record_fields(json::Tag<TermSet>) {
  return kTermSetFields;
}

// Only projectId is compulsory; markets and force may each be left out.
constexpr Field kCheckRunFields[] = {
    field<&CheckRun::project_id>("projectId", "string"),
    field<&CheckRun::markets>("markets", "Array<string>", kOptional),
    field<&CheckRun::force>("force", "boolean", kOptional),
};

const json::RecordDescriptor& json_record(json::Tag<CheckRun>) {
  return reader_of<kCheckRunFields>("struct variant Action::CheckRun");
}

std::span<const Field> record_fields(json::Tag<CheckRun>) {
  return kCheckRunFields;
}

// Shares the projectId-then-markets shape of check.run, without force.
constexpr Field kPopularityFetchFields[] = {
    field<&PopularityFetch::project_id>("projectId", "string"),
    field<&PopularityFetch::markets>("markets", "Array<string>", kOptional),
};

const json::RecordDescriptor& json_record(json::Tag<PopularityFetch>) {
  return reader_of<kPopularityFetchFields>("struct variant Action::PopularityFetch");
}

std::span<const Field> record_fields(json::Tag<PopularityFetch>) {
  return kPopularityFetchFields;
}

}  // namespace engine::api
