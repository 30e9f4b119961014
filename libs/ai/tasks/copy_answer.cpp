/*
 * Reads the copy task's answer and shapes the inputs for the copy prompt. decode_copy_draft
 * decodes a CopyDraft, reports each wanted field that is blank after trimming, and appends the
 * caller's extra problems, leaving the draft as written. attach_phrase_metrics and
 * clone_first_strings prepare the phrase metrics and text lists the prompt is given.
 */
#include "ai/tasks/copy_answer.h"

#include <algorithm>

#include "quor-core/text/ascii.h"
#include "quor-core/text/utf8.h"

namespace ai::tasks {

namespace json = quor_core::json;

namespace {

// A field holding only white space counts as blank, so "  \n" is reported the same way as a
// missing one.
bool copy_field_blank(const std::string& text) {
  return quor_core::utf8::trim_white_space(text).empty();
}

}  // namespace

// All three members are kDefaulted, so a member the answer leaves out reads as "" and is caught by
// the blank checks rather than by decoding.
const json::RecordDescriptor& json_record(json::Tag<CopyDraft>) {
  static constexpr json::Field kFields[] = {
      json::field<&CopyDraft::description>("description", json::Presence::kDefaulted),
      json::field<&CopyDraft::promotional_text>("promotional_text", json::Presence::kDefaulted),
      json::field<&CopyDraft::rationale>("rationale", json::Presence::kDefaulted),
  };
  static constexpr json::RecordDescriptor kRecord{"struct CopyDraft", kFields};
  return kRecord;
}

CheckedAnswer<CopyDraft> decode_copy_draft(const nlohmann::json& answer, AiProviderId provider,
                                           CopyWants wants, const CopyCheck& extra_check) {
  CopyDraft draft = TRY(decode_answer<CopyDraft>(answer, provider));
  std::vector<std::string> problems;
  // Only fields named in wants are checked; a blank promotional_text that was not asked for is not
  // a problem.
  if (wants.description && copy_field_blank(draft.description))
    problems.emplace_back("description is empty");
  if (wants.promotional_text && copy_field_blank(draft.promotional_text))
    problems.emplace_back("promotional_text is empty");
  // Extra problems follow the blank-field ones, in the order the check returns them.
  std::ranges::move(extra_check(draft), std::back_inserter(problems));
  return TaskReading<CopyDraft>{std::move(draft), std::move(problems)};
}

std::vector<prompt::PhraseMetric> attach_phrase_metrics(
    std::span<const std::string> targets, std::span<const prompt::PhraseMetric> measured) {
  std::vector<prompt::PhraseMetric> metrics;
  metrics.reserve(targets.size());
  // The result has one entry per target in target order, duplicates included; the order of
  // measured only decides which match wins.
  for (const std::string& target : targets) {
    const auto found = std::ranges::find_if(measured, [&target](const prompt::PhraseMetric& m) {
      return quor_core::equals_ignoring_ascii_case(m.phrase, target);
    });
    if (found != measured.end()) {
      metrics.push_back(*found);
    } else {
      // An unmeasured target gets a metric with only its phrase set; its other members keep
      // PhraseMetric's defaults.
      prompt::PhraseMetric alone;
      alone.phrase = target;
      metrics.push_back(std::move(alone));
    }
  }
  return metrics;
}

std::vector<std::string> clone_first_strings(std::span<const std::string> texts, std::size_t n) {
  // n larger than the span is cut to its size, so asking for 10 of 4 texts copies 4; an n of 0
  // gives an empty vector.
  const auto first = texts.first(std::min(n, texts.size()));
  return {first.begin(), first.end()};
}

}  // namespace ai::tasks
