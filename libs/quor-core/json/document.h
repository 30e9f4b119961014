#pragma once

// An immutable JSON tree. Objects keep their entries in the order they came,
// duplicate keys included, so that a record reader can refuse a repeated
// field; numbers keep the kind their literal had (see NumberKind); every node
// remembers the byte range it came from when it was parsed from text.
//
// The nodes sit in one vector in document order, so a tree of any depth is
// built, copied and freed without recursion.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace quor_core::json {

enum class Kind : std::uint8_t { kNull, kBool, kNumber, kString, kArray, kObject };

// A literal without fraction or exponent is kU64 when it is 0 or more and
// fits 64 bits, kI64 when it is negative and fits; everything else ("2.0",
// "1e3", "-0", integers beyond 64 bits) is kF64.
enum class NumberKind : std::uint8_t { kU64, kI64, kF64 };

class Document;
struct Entry;

// A node of a Document; valid while the Document lives.
class ValueRef {
 public:
  Kind kind() const;
  NumberKind number_kind() const;  // for kNumber
  bool as_bool() const;
  std::uint64_t as_u64() const;  // for kU64
  std::int64_t as_i64() const;   // for kI64
  double as_f64() const;         // any number, converted
  std::string_view as_string() const;
  // Elements of an array, entries of an object, 0 for anything else.
  std::size_t size() const;
  // Byte range in the parsed text (end exclusive); 0 and 0 for trees not
  // parsed from text.
  std::size_t start() const;
  std::size_t end() const;

  template <typename Child>
  class Children;
  // The elements of an array; of an object, its keys and values in turn.
  Children<ValueRef> elements() const;
  Children<Entry> entries() const;  // of an object

 private:
  friend class Document;
  friend class DocumentBuilder;
  ValueRef(const Document* doc, std::size_t index) : doc_(doc), index_(index) {}
  const Document* doc_;
  std::size_t index_;
};

struct Entry {
  ValueRef key;  // a kString node
  ValueRef value;
};

// The elements of an array (Child = ValueRef) or the entries of an object
// (Child = Entry), in document order.
template <typename Child>
class ValueRef::Children {
 public:
  class iterator {
   public:
    Child operator*() const;
    iterator& operator++();
    bool operator==(const iterator& other) const { return index_ == other.index_; }

   private:
    friend class Children;
    iterator(const Document* doc, std::size_t index) : doc_(doc), index_(index) {}
    const Document* doc_;
    std::size_t index_;
  };
  iterator begin() const { return iterator(doc_, first_); }
  iterator end() const { return iterator(doc_, last_); }

 private:
  friend class ValueRef;
  Children(const Document* doc, std::size_t first, std::size_t last)
      : doc_(doc), first_(first), last_(last) {}
  const Document* doc_;
  std::size_t first_, last_;
};

class Document {
 public:
  ValueRef root() const { return ValueRef(this, 0); }

 private:
  friend class ValueRef;
  template <typename Child>
  friend class ValueRef::Children;
  friend class DocumentBuilder;
  struct Node {
    Kind kind = Kind::kNull;
    NumberKind number = NumberKind::kU64;
    bool boolean = false;
    std::size_t count = 0;  // elements or entries
    std::size_t next = 0;   // index just past this node's subtree
    std::size_t start = 0, end = 0;
    union {
      std::uint64_t u = 0;
      std::int64_t i;
      double f;
      std::size_t text_offset;
    };
    std::size_t text_length = 0;
  };
  std::vector<Node> nodes_;
  std::string texts_;  // all string contents, back to back
};

template <>
inline ValueRef ValueRef::Children<ValueRef>::iterator::operator*() const {
  return ValueRef(doc_, index_);
}

template <>
inline Entry ValueRef::Children<Entry>::iterator::operator*() const {
  return Entry{ValueRef(doc_, index_), ValueRef(doc_, index_ + 1)};
}

template <>
inline ValueRef::Children<ValueRef>::iterator&
ValueRef::Children<ValueRef>::iterator::operator++() {
  index_ = doc_->nodes_[index_].next;
  return *this;
}

template <>
inline ValueRef::Children<Entry>::iterator& ValueRef::Children<Entry>::iterator::operator++() {
  // An entry is a key node followed by the value's subtree.
  index_ = doc_->nodes_[index_ + 1].next;
  return *this;
}

// Builds a Document value by value in document order: scalars, containers
// as begin/end pairs, object entries as a key followed by its value.
class DocumentBuilder {
 public:
  void add_null(std::size_t start = 0, std::size_t end = 0);
  void add_bool(bool value, std::size_t start = 0, std::size_t end = 0);
  void add_u64(std::uint64_t value, std::size_t start = 0, std::size_t end = 0);
  void add_i64(std::int64_t value, std::size_t start = 0, std::size_t end = 0);
  void add_f64(double value, std::size_t start = 0, std::size_t end = 0);
  void add_string(std::string_view value, std::size_t start = 0, std::size_t end = 0);
  void begin_array(std::size_t start = 0);
  void end_array(std::size_t end = 0);
  void begin_object(std::size_t start = 0);
  void add_key(std::string_view key, std::size_t start = 0, std::size_t end = 0);
  void end_object(std::size_t end = 0);
  // A deep copy of another tree's value, byte ranges kept.
  void add_copy(ValueRef value);

  // The finished tree; every container must be closed.
  Document finish() &&;

 private:
  void count_child(bool is_key);
  Document::Node& push(Kind kind, std::size_t start, std::size_t end, bool is_key = false);
  void close(std::size_t end);
  Document doc_;
  std::vector<std::size_t> open_;  // indices of the containers being built
};

}  // namespace quor_core::json
