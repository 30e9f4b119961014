#include "ai/structured/brace_spans.h"

#include <algorithm>
#include <cstdint>
#include <deque>
#include <utility>

namespace ai::structured {
namespace {

// Where a scan stands: outside strings, in one, or in one just after a
// backslash.
enum class BraceScanState : std::uint8_t { kOutside, kInString, kEscaped };

BraceScanState state_after(BraceScanState state, char c) {
  switch (state) {
    case BraceScanState::kOutside:
      return c == '"' ? BraceScanState::kInString : BraceScanState::kOutside;
    case BraceScanState::kInString:
      if (c == '\\') return BraceScanState::kEscaped;
      return c == '"' ? BraceScanState::kOutside : BraceScanState::kInString;
    case BraceScanState::kEscaped:
      break;
  }
  return BraceScanState::kInString;
}

bool is_special(char c) {
  return c == '{' || c == '}' || c == '"' || c == '\\';
}

// An open brace and the scans it started: the one from its own "{", and
// those of lanes merged in at the same depth. Its "}" ends all their spans.
struct BraceLevel {
  std::size_t open;
  std::vector<std::size_t> joined;
};

// The scans that stand in one state. From then on they read every
// character alike, so they share one stack of open levels, the innermost
// at the back.
struct BraceLane {
  BraceScanState state;
  std::deque<BraceLevel> levels;
};

// `from`'s levels joined into `into`'s at the same depth from the innermost.
// The shorter stack and the shorter list of scans are the ones walked, so
// no scan is copied more than logarithmically often over the whole text.
void join_levels(std::deque<BraceLevel>& into, std::deque<BraceLevel>& from) {
  if (into.size() < from.size()) std::swap(into, from);
  auto target = into.rbegin();
  for (auto source = from.rbegin(); source != from.rend(); ++source, ++target) {
    if (target->joined.size() < source->joined.size()) std::swap(target->joined, source->joined);
    target->joined.push_back(source->open);
    target->joined.insert(target->joined.end(), source->joined.begin(), source->joined.end());
  }
  from.clear();
}

// Every "{" starts a scan; rather than walking the text once per scan, the
// scans are carried together, at most one lane per state.
class BraceScan {
 public:
  explicit BraceScan(std::size_t max_nesting) : max_nesting_(max_nesting) {}

  void step(std::size_t at, char c) {
    for (BraceLane& lane : lanes_) lane.state = state_after(lane.state, c);
    merge_lanes_in_one_state();
    if (c == '{') open_level(at);
    if (c == '}') close_level(at);
  }

  // True when only an is_special character can change a lane.
  bool waits_for_special() const {
    return std::ranges::none_of(
        lanes_, [](const BraceLane& lane) { return lane.state == BraceScanState::kEscaped; });
  }

  std::vector<BraceSpan> spans() && {
    std::ranges::sort(spans_, {}, &BraceSpan::open);
    return std::move(spans_);
  }

 private:
  BraceLane* lane_outside() {
    auto found = std::ranges::find(lanes_, BraceScanState::kOutside, &BraceLane::state);
    return found == lanes_.end() ? nullptr : &*found;
  }

  void open_level(std::size_t at) {
    BraceLane* lane = lane_outside();
    if (lane == nullptr) lane = &lanes_.emplace_back(BraceLane{BraceScanState::kOutside, {}});
    lane->levels.push_back(BraceLevel{at, {}});
    // The outermost scan now has more braces open than a reader takes.
    if (lane->levels.size() > max_nesting_) lane->levels.pop_front();
  }

  void close_level(std::size_t at) {
    BraceLane* lane = lane_outside();
    if (lane == nullptr || lane->levels.empty()) return;
    const BraceLevel& level = lane->levels.back();
    spans_.push_back({level.open, at});
    for (std::size_t open : level.joined) spans_.push_back({open, at});
    lane->levels.pop_back();
  }

  void merge_lanes_in_one_state() {
    for (std::size_t i = 0; i < lanes_.size(); ++i) {
      for (std::size_t j = i + 1; j < lanes_.size();) {
        if (lanes_[j].state != lanes_[i].state) {
          ++j;
          continue;
        }
        join_levels(lanes_[i].levels, lanes_[j].levels);
        lanes_.erase(lanes_.begin() + static_cast<std::ptrdiff_t>(j));
      }
    }
  }

  std::size_t max_nesting_;
  std::vector<BraceLane> lanes_;
  std::vector<BraceSpan> spans_;
};

}  // namespace

std::vector<BraceSpan> find_brace_spans(std::string_view text, std::size_t max_nesting) {
  BraceScan scan(max_nesting);
  for (std::size_t at = 0; at < text.size(); ++at) {
    // Prose between the characters that matter is passed over at once.
    if (scan.waits_for_special()) {
      while (at < text.size() && !is_special(text[at])) ++at;
      if (at == text.size()) break;
    }
    scan.step(at, text[at]);
  }
  return std::move(scan).spans();
}

}  // namespace ai::structured
