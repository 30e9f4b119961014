#pragma once

// The persistent layer behind the Play client's memory caches. None of its
// operations fails towards the cache: a store that cannot read answers with
// nothing, one that cannot write drops the write.
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "quor-core/time.h"
#include "store-google/cached_details.h"

namespace store_google {

class DetailsStorage {
 public:
  virtual ~DetailsStorage() = default;

  // The stored details of `packages` fetched at or after `cutoff`, in any
  // order.
  virtual std::vector<CachedDetails> read(std::span<const std::string> packages,
                                          quor_core::TimePoint cutoff) = 0;
  // The stored texts of `packages` in `language` (lower case) fetched at or
  // after `cutoff`.
  virtual std::vector<CachedText> read_text(std::span<const std::string> packages,
                                            std::string_view language,
                                            quor_core::TimePoint cutoff) = 0;
  virtual void write(const CachedDetails& details, const CachedText& text) = 0;
};

}  // namespace store_google
