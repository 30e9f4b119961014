/*
 * Serves as an in-memory DetailsStorage for tests. write appends one details row and one text row.
 * read and read_text return the stored rows of the requested packages that were fetched at or
 * after the cutoff, and read_text also matches the language. Each read logs its package list
 * first, so a test can see what was asked even when nothing matched.
 */
#pragma once

// A DetailsStorage in memory that records how it was asked.
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "store-google/details_storage.h"

namespace store_google::testing {

class RecordingStorage final : public DetailsStorage {
 public:
  std::vector<CachedDetails> read(std::span<const std::string> packages,
                                  quor_core::TimePoint cutoff) override {
    reads.emplace_back(packages.begin(), packages.end());
    std::vector<CachedDetails> out;
    for (const auto& row : details) {
      for (const auto& package : packages) {
        // A row is pushed once for each equal entry in packages, so a package asked for twice
        // comes back twice. Rows are never replaced, so repeated writes also come back as repeats.
        if (row.package == package && row.fetched_at >= cutoff) out.push_back(row);
      }
    }
    return out;
  }

  std::vector<CachedText> read_text(std::span<const std::string> packages,
                                    std::string_view language,
                                    quor_core::TimePoint cutoff) override {
    text_reads.emplace_back(packages.begin(), packages.end());
    std::vector<CachedText> out;
    for (const auto& row : texts) {
      for (const auto& package : packages) {
        if (row.package == package && row.language == language && row.fetched_at >= cutoff) {
          out.push_back(row);
        }
      }
    }
    return out;
  }

  void write(const CachedDetails& d, const CachedText& t) override {
    details.push_back(d);
    texts.push_back(t);
  }

  std::vector<CachedDetails> details;
  std::vector<CachedText> texts;
  std::vector<std::vector<std::string>> reads;       // the packages of each read
  std::vector<std::vector<std::string>> text_reads;  // the packages of each read_text
};

}  // namespace store_google::testing
