/*
 * Reads and builds a JSON tree stored as one vector of nodes in document order. Every node's
 * `next` is the index just past its subtree: a leaf sets it on push, and a container has it set
 * when it is closed. Children are therefore walked by jumping from one `next` to the following
 * one. DocumentBuilder keeps a stack of open container indices, so each new node is counted
 * against the innermost one. String contents sit back to back in one buffer and are found by
 * offset and length. Calls must nest: begin and end calls balanced, and each object entry given as
 * add_key and then exactly one value.
 */
#include "quor-core/json/document.h"

#include <cassert>

namespace quor_core::json {

Kind ValueRef::kind() const {
  return doc_->nodes_[index_].kind;
}

NumberKind ValueRef::number_kind() const {
  return doc_->nodes_[index_].number;
}

bool ValueRef::as_bool() const {
  return doc_->nodes_[index_].boolean;
}

std::uint64_t ValueRef::as_u64() const {
  return doc_->nodes_[index_].u;
}

std::int64_t ValueRef::as_i64() const {
  return doc_->nodes_[index_].i;
}

// Integer kinds are converted, so this works for any number; a u64 above 2^53 may round, e.g.
// 2^53+1 gives 2^53.
double ValueRef::as_f64() const {
  const auto& node = doc_->nodes_[index_];
  switch (node.number) {
    case NumberKind::kU64:
      return static_cast<double>(node.u);
    case NumberKind::kI64:
      return static_cast<double>(node.i);
    case NumberKind::kF64:
      break;
  }
  return node.f;
}

std::string_view ValueRef::as_string() const {
  const auto& node = doc_->nodes_[index_];
  // A view into the Document's shared buffer, not a copy; it lives as long as the Document.
  return std::string_view(doc_->texts_).substr(node.text_offset, node.text_length);
}

std::size_t ValueRef::size() const {
  return doc_->nodes_[index_].count;
}

std::size_t ValueRef::start() const {
  return doc_->nodes_[index_].start;
}

std::size_t ValueRef::end() const {
  return doc_->nodes_[index_].end;
}

ValueRef::Children<ValueRef> ValueRef::elements() const {
  // The range runs from the node after this one to this node's `next`. For [1,2] at index 0 the
  // nodes are 0 (next 3), 1 (next 2), 2 (next 3), giving [1,3). For a scalar `next` is index_+1,
  // so the range is empty.
  return Children<ValueRef>(doc_, index_ + 1, doc_->nodes_[index_].next);
}

ValueRef::Children<Entry> ValueRef::entries() const {
  // Same range as elements(); the Entry iterator steps over a key and its value's subtree
  // together.
  return Children<Entry>(doc_, index_ + 1, doc_->nodes_[index_].next);
}

void DocumentBuilder::count_child(bool is_key) {
  // An object counts its keys; a value inside an object came with its key.
  if (open_.empty()) return;
  auto& parent = doc_.nodes_[open_.back()];
  // In {"a":[1]} the key "a" raises the object's count to 1, and the array's element raises the
  // array's count to 1.
  if (is_key || parent.kind == Kind::kArray) ++parent.count;
}

Document::Node& DocumentBuilder::push(Kind kind, std::size_t start, std::size_t end, bool is_key) {
  count_child(is_key);
  // emplace_back can reallocate, so the returned reference holds only until the next push; callers
  // fill the node at once.
  auto& node = doc_.nodes_.emplace_back();
  node.kind = kind;
  node.start = start;
  node.end = end;
  // The index just past this node, which makes a leaf its own whole subtree; close overwrites this
  // for containers.
  node.next = doc_.nodes_.size();
  return node;
}

void DocumentBuilder::add_null(std::size_t start, std::size_t end) {
  push(Kind::kNull, start, end);
}

void DocumentBuilder::add_bool(bool value, std::size_t start, std::size_t end) {
  push(Kind::kBool, start, end).boolean = value;
}

void DocumentBuilder::add_u64(std::uint64_t value, std::size_t start, std::size_t end) {
  auto& node = push(Kind::kNumber, start, end);
  node.number = NumberKind::kU64;
  node.u = value;
}

void DocumentBuilder::add_i64(std::int64_t value, std::size_t start, std::size_t end) {
  auto& node = push(Kind::kNumber, start, end);
  node.number = NumberKind::kI64;
  node.i = value;
}

void DocumentBuilder::add_f64(double value, std::size_t start, std::size_t end) {
  auto& node = push(Kind::kNumber, start, end);
  node.number = NumberKind::kF64;
  node.f = value;
}

void DocumentBuilder::add_string(std::string_view value, std::size_t start, std::size_t end) {
  auto& node = push(Kind::kString, start, end);
  // The offset is taken before appending, so it points at this text's first byte.
  node.text_offset = doc_.texts_.size();
  node.text_length = value.size();
  doc_.texts_ += value;
}

void DocumentBuilder::add_key(std::string_view key, std::size_t start, std::size_t end) {
  auto& node = push(Kind::kString, start, end, /*is_key=*/true);
  node.text_offset = doc_.texts_.size();
  node.text_length = key.size();
  doc_.texts_ += key;
}

void DocumentBuilder::begin_array(std::size_t start) {
  // Until close, end equals start and next covers only the container itself; its index on open_
  // lets later children count toward it.
  push(Kind::kArray, start, start);
  open_.push_back(doc_.nodes_.size() - 1);
}

void DocumentBuilder::begin_object(std::size_t start) {
  push(Kind::kObject, start, start);
  open_.push_back(doc_.nodes_.size() - 1);
}

void DocumentBuilder::end_array(std::size_t end) {
  close(end);
}

void DocumentBuilder::end_object(std::size_t end) {
  close(end);
}

void DocumentBuilder::close(std::size_t end) {
  // Needs an open container; end_array and end_object both close whichever container is innermost.
  auto& node = doc_.nodes_[open_.back()];
  node.end = end;
  // Past every node added since begin: begin_array at 0, two scalars at 1 and 2, and close sets
  // next to 3.
  node.next = doc_.nodes_.size();
  open_.pop_back();
}

void DocumentBuilder::add_copy(ValueRef value) {
  const auto& from = value.doc_->nodes_;
  const std::size_t first = value.index_;
  // [first, last) is the whole subtree of the copied value.
  const std::size_t last = from[first].next;
  // Only the copied root is a new child of the container being built; the
  // nodes below it keep their own counts.
  count_child(/*is_key=*/false);
  const std::size_t base = doc_.nodes_.size();
  for (std::size_t i = first; i < last; ++i) {
    Document::Node node = from[i];
    // Rebases `next` onto this vector: copying nodes 5..7 (root next 8) into a tree of 10 nodes
    // gives the root next 8-5+10=13.
    node.next = node.next - first + base;
    // Offsets point into the source's buffer, so the text is appended here and the offset is
    // redirected to it.
    if (node.kind == Kind::kString) {
      const auto text =
          std::string_view(value.doc_->texts_).substr(node.text_offset, node.text_length);
      node.text_offset = doc_.texts_.size();
      doc_.texts_ += text;
    }
    doc_.nodes_.push_back(node);
  }
}

Document DocumentBuilder::finish() && {
  // Checked only in debug builds.
  assert(open_.empty());
  return std::move(doc_);
}

}  // namespace quor_core::json
