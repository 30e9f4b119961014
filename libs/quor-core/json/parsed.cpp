/*
 * Converts between nlohmann::json values and Document trees in both directions. Each direction
 * walks with an explicit stack instead of recursion. from_parsed turns nlohmann containers into
 * begin, key, value and end calls on a DocumentBuilder. to_parsed walks a tree by its elements()
 * iterators and writes into nlohmann slots. In both loops `current` holds one value waiting to be
 * handled. Once that value is handled, the frame on top of the stack supplies the next child or
 * closes its container.
 */
#include "quor-core/json/parsed.h"

#include <optional>
#include <vector>

#include <nlohmann/json.hpp>

namespace quor_core::json {
namespace {

void add_scalar(DocumentBuilder& out, const nlohmann::json& value) {
  switch (value.type()) {
    case nlohmann::json::value_t::boolean:
      out.add_bool(value.get<bool>());
      return;
    case nlohmann::json::value_t::number_unsigned:
      out.add_u64(value.get<std::uint64_t>());
      return;
    case nlohmann::json::value_t::number_integer: {
      const auto number = value.get<std::int64_t>();
      // A non-negative integer may arrive as number_integer; it is kept as kU64 so that it matches
      // text parsing, e.g. signed 5 becomes add_u64(5).
      if (number >= 0) {
        out.add_u64(static_cast<std::uint64_t>(number));
      } else {
        out.add_i64(number);
      }
      return;
    }
    case nlohmann::json::value_t::number_float:
      out.add_f64(value.get<double>());
      return;
    case nlohmann::json::value_t::string:
      out.add_string(value.get_ref<const std::string&>());
      return;
    default:  // null, and the non-JSON kinds nlohmann can hold
      out.add_null();
  }
}

}  // namespace

// Walks with an explicit stack: parsed values may nest deeper than any
// stack frame budget.
Document from_parsed(const nlohmann::json& value) {
  struct Frame {
    const nlohmann::json* container;
    nlohmann::json::const_iterator next;
  };
  DocumentBuilder out;
  std::vector<Frame> stack;
  const nlohmann::json* current = &value;
  while (true) {
    if (current != nullptr) {
      if (current->is_array()) {
        out.begin_array();
        // Only the frame is pushed here; the loop emits the children later, so nesting depth does
        // not grow the call stack.
        stack.push_back({current, current->cbegin()});
      } else if (current->is_object()) {
        out.begin_object();
        stack.push_back({current, current->cbegin()});
      } else {
        add_scalar(out, *current);
      }
      // With current cleared, the loop next takes a child from the top frame or closes it.
      current = nullptr;
    }
    if (stack.empty()) break;
    // The reference is taken anew on each pass, because pushing a frame can reallocate the stack.
    Frame& top = stack.back();
    if (top.next == top.container->cend()) {
      if (top.container->is_object()) {
        out.end_object();
      } else {
        out.end_array();
      }
      stack.pop_back();
      continue;
    }
    // The key goes in before its value, in the key-then-value order the builder requires.
    if (top.container->is_object()) out.add_key(top.next.key());
    current = &*top.next;
    // The iterator is advanced now, because the child may push a frame above this one.
    ++top.next;
  }
  return std::move(out).finish();
}

nlohmann::json to_parsed(ValueRef value) {
  struct Frame {
    nlohmann::json* container;
    ValueRef::Children<ValueRef>::iterator next, end;
    bool object;
  };
  nlohmann::json root;
  std::vector<Frame> stack;
  nlohmann::json* slot = &root;
  // Empty once the pending value has been written to its slot.
  std::optional<ValueRef> current = value;
  while (true) {
    if (current) {
      switch (current->kind()) {
        case Kind::kNull:
          *slot = nullptr;
          break;
        case Kind::kBool:
          *slot = current->as_bool();
          break;
        case Kind::kNumber:
          if (current->number_kind() == NumberKind::kU64) {
            *slot = current->as_u64();
          } else if (current->number_kind() == NumberKind::kI64) {
            *slot = current->as_i64();
          } else {
            *slot = current->as_f64();
          }
          break;
        case Kind::kString:
          *slot = std::string(current->as_string());
          break;
        case Kind::kArray:
        case Kind::kObject: {
          const bool object = current->kind() == Kind::kObject;
          *slot = object ? nlohmann::json::object() : nlohmann::json::array();
          const auto children = current->elements();
          // The container pointer stays valid while its frame is on the stack, since its parent
          // gains siblings only after this frame is popped.
          stack.push_back({slot, children.begin(), children.end(), object});
          break;
        }
      }
      current.reset();
    }
    if (stack.empty()) break;
    Frame& top = stack.back();
    if (top.next == top.end) {
      stack.pop_back();
      continue;
    }
    // An object's children alternate: key, then the value's subtree.
    const ValueRef child = *top.next;
    ++top.next;
    if (top.object) {
      // operator[] inserts the key or reuses it, so a later repeat of a key overwrites the earlier
      // value.
      slot = &(*top.container)[std::string(child.as_string())];
      // The value is the node right after the key; advancing past it skips its whole subtree.
      current = *top.next;
      ++top.next;
    } else {
      // A null placeholder is pushed so that slot points at the element the next pass fills.
      top.container->push_back(nullptr);
      slot = &top.container->back();
      current = child;
    }
  }
  return root;
}

}  // namespace quor_core::json
