/*
 * Tells whether a record made up of pointers has one left null. EveryFieldSet gets the number of
 * fields from Count, proves by size that nothing but pointers was counted, and picks the one
 * binding line with that many names. All of this is settled while compiling; only the null
 * comparisons run. A field added to a record is therefore covered without a change here, until the
 * record outgrows the longest binding line.
 */
#pragma once
// Every field of a record of function pointers (an upcall table, a screen
// driver), each seen by its own type: the fields are counted by aggregate
// initialisation and bound by a structured binding, so no record is ever
// read as an array of another pointer type.
#include <cstddef>

namespace orvo {

namespace record_fields {

// Converts to any pointer, function pointers included.
struct AnyPointer {
  // T is deduced from the field being initialised, so one placeholder fits fields of different
  // signatures. An int or a struct without such a conversion does not accept it, which ends the
  // count there.
  template <typename T>
  constexpr operator T*() const {
    // The value is never used: Count names the conversion only inside a requires expression, which
    // is checked but not evaluated.
    return nullptr;
  }
};

// Fields holds the placeholders accepted so far and starts empty, so callers name only Record.
// Each step tries one more, and the pack's length is the result.
template <typename Record, typename... Fields>
constexpr size_t Count() {
  // A record of three pointers accepts one, two and three placeholders; the fourth is one
  // initialiser too many, so the recursion stops and returns 3. The test depends on the template
  // parameters, so a failed initialisation makes the condition false instead of breaking the
  // build.
  if constexpr (requires { Record{Fields{}..., AnyPointer{}}; })
    return Count<Record, Fields..., AnyPointer>();
  else
    return sizeof...(Fields);
}

}  // namespace record_fields

// Raise this only together with new binding lines in EveryFieldSet. With the limit alone at 41, a
// record of 41 fields would pass the assertion, match no line and be reported as incomplete even
// with every field set.
inline constexpr size_t kMaxRecordFields = 40;

// True when no field of `record` is null.
template <typename Record>
bool EveryFieldSet(const Record& record) {
  // The count comes from the type alone, so it is a constant that the assertions and if constexpr
  // can use.
  constexpr size_t n = record_fields::Count<Record>();
  // Count stops early at a field that takes no pointer, and the size shows it. With 8-byte
  // pointers, two of them followed by an int count as 2, or 16 bytes, while the record takes 24
  // with its padding.
  static_assert(n * sizeof(void (*)()) == sizeof(Record),
                "the record holds something besides pointers");
  static_assert(n >= 1 && n <= kMaxRecordFields, "bind more fields below");
  // Each field arrives with its own type, so no pointer is cast for the comparison. The fold stops
  // at the first null.
  const auto set = [](const auto&... field) { return ((field != nullptr) && ...); };
// The names serve twice, as the binding list and as the arguments of set. A structured binding
// needs exactly as many names as the record has fields, hence one line for each count. The
// reference avoids copying the record.
#define ORVO_RECORD_FIELDS(count, ...)  \
  if constexpr (n == (count)) {         \
    const auto& [__VA_ARGS__] = record; \
    return set(__VA_ARGS__);            \
  }
  // Only the line whose count equals n is instantiated; the others are discarded, so their wrong
  // number of names is no error. The assertions keep n within 1 to 40, so one line matches and the
  // final return false is not reached.
  ORVO_RECORD_FIELDS(1, f0)
  ORVO_RECORD_FIELDS(2, f0, f1)
  ORVO_RECORD_FIELDS(3, f0, f1, f2)
  ORVO_RECORD_FIELDS(4, f0, f1, f2, f3)
  ORVO_RECORD_FIELDS(5, f0, f1, f2, f3, f4)
  ORVO_RECORD_FIELDS(6, f0, f1, f2, f3, f4, f5)
  ORVO_RECORD_FIELDS(7, f0, f1, f2, f3, f4, f5, f6)
  ORVO_RECORD_FIELDS(8, f0, f1, f2, f3, f4, f5, f6, f7)
  ORVO_RECORD_FIELDS(9, f0, f1, f2, f3, f4, f5, f6, f7, f8)
  ORVO_RECORD_FIELDS(10, f0, f1, f2, f3, f4, f5, f6, f7, f8, f9)
  ORVO_RECORD_FIELDS(11, f0, f1, f2, f3, f4, f5, f6, f7, f8, f9, f10)
  ORVO_RECORD_FIELDS(12, f0, f1, f2, f3, f4, f5, f6, f7, f8, f9, f10, f11)
  ORVO_RECORD_FIELDS(13, f0, f1, f2, f3, f4, f5, f6, f7, f8, f9, f10, f11, f12)
  ORVO_RECORD_FIELDS(14, f0, f1, f2, f3, f4, f5, f6, f7, f8, f9, f10, f11, f12, f13)
  ORVO_RECORD_FIELDS(15, f0, f1, f2, f3, f4, f5, f6, f7, f8, f9, f10, f11, f12, f13, f14)
  ORVO_RECORD_FIELDS(16, f0, f1, f2, f3, f4, f5, f6, f7, f8, f9, f10, f11, f12, f13, f14, f15)
  ORVO_RECORD_FIELDS(17, f0, f1, f2, f3, f4, f5, f6, f7, f8, f9, f10, f11, f12, f13, f14, f15, f16)
  ORVO_RECORD_FIELDS(18, f0, f1, f2, f3, f4, f5, f6, f7, f8, f9, f10, f11, f12, f13, f14, f15, f16,
                     f17)
  ORVO_RECORD_FIELDS(19, f0, f1, f2, f3, f4, f5, f6, f7, f8, f9, f10, f11, f12, f13, f14, f15, f16,
                     f17, f18)
  ORVO_RECORD_FIELDS(20, f0, f1, f2, f3, f4, f5, f6, f7, f8, f9, f10, f11, f12, f13, f14, f15, f16,
                     f17, f18, f19)
  ORVO_RECORD_FIELDS(21, f0, f1, f2, f3, f4, f5, f6, f7, f8, f9, f10, f11, f12, f13, f14, f15, f16,
                     f17, f18, f19, f20)
  ORVO_RECORD_FIELDS(22, f0, f1, f2, f3, f4, f5, f6, f7, f8, f9, f10, f11, f12, f13, f14, f15, f16,
                     f17, f18, f19, f20, f21)
  ORVO_RECORD_FIELDS(23, f0, f1, f2, f3, f4, f5, f6, f7, f8, f9, f10, f11, f12, f13, f14, f15, f16,
                     f17, f18, f19, f20, f21, f22)
  ORVO_RECORD_FIELDS(24, f0, f1, f2, f3, f4, f5, f6, f7, f8, f9, f10, f11, f12, f13, f14, f15, f16,
                     f17, f18, f19, f20, f21, f22, f23)
  ORVO_RECORD_FIELDS(25, f0, f1, f2, f3, f4, f5, f6, f7, f8, f9, f10, f11, f12, f13, f14, f15, f16,
                     f17, f18, f19, f20, f21, f22, f23, f24)
  ORVO_RECORD_FIELDS(26, f0, f1, f2, f3, f4, f5, f6, f7, f8, f9, f10, f11, f12, f13, f14, f15, f16,
                     f17, f18, f19, f20, f21, f22, f23, f24, f25)
  ORVO_RECORD_FIELDS(27, f0, f1, f2, f3, f4, f5, f6, f7, f8, f9, f10, f11, f12, f13, f14, f15, f16,
                     f17, f18, f19, f20, f21, f22, f23, f24, f25, f26)
  ORVO_RECORD_FIELDS(28, f0, f1, f2, f3, f4, f5, f6, f7, f8, f9, f10, f11, f12, f13, f14, f15, f16,
                     f17, f18, f19, f20, f21, f22, f23, f24, f25, f26, f27)
  ORVO_RECORD_FIELDS(29, f0, f1, f2, f3, f4, f5, f6, f7, f8, f9, f10, f11, f12, f13, f14, f15, f16,
                     f17, f18, f19, f20, f21, f22, f23, f24, f25, f26, f27, f28)
  ORVO_RECORD_FIELDS(30, f0, f1, f2, f3, f4, f5, f6, f7, f8, f9, f10, f11, f12, f13, f14, f15, f16,
                     f17, f18, f19, f20, f21, f22, f23, f24, f25, f26, f27, f28, f29)
  ORVO_RECORD_FIELDS(31, f0, f1, f2, f3, f4, f5, f6, f7, f8, f9, f10, f11, f12, f13, f14, f15, f16,
                     f17, f18, f19, f20, f21, f22, f23, f24, f25, f26, f27, f28, f29, f30)
  ORVO_RECORD_FIELDS(32, f0, f1, f2, f3, f4, f5, f6, f7, f8, f9, f10, f11, f12, f13, f14, f15, f16,
                     f17, f18, f19, f20, f21, f22, f23, f24, f25, f26, f27, f28, f29, f30, f31)
  ORVO_RECORD_FIELDS(33, f0, f1, f2, f3, f4, f5, f6, f7, f8, f9, f10, f11, f12, f13, f14, f15, f16,
                     f17, f18, f19, f20, f21, f22, f23, f24, f25, f26, f27, f28, f29, f30, f31, f32)
  ORVO_RECORD_FIELDS(34, f0, f1, f2, f3, f4, f5, f6, f7, f8, f9, f10, f11, f12, f13, f14, f15, f16,
                     f17, f18, f19, f20, f21, f22, f23, f24, f25, f26, f27, f28, f29, f30, f31, f32,
                     f33)
  ORVO_RECORD_FIELDS(35, f0, f1, f2, f3, f4, f5, f6, f7, f8, f9, f10, f11, f12, f13, f14, f15, f16,
                     f17, f18, f19, f20, f21, f22, f23, f24, f25, f26, f27, f28, f29, f30, f31, f32,
                     f33, f34)
  ORVO_RECORD_FIELDS(36, f0, f1, f2, f3, f4, f5, f6, f7, f8, f9, f10, f11, f12, f13, f14, f15, f16,
                     f17, f18, f19, f20, f21, f22, f23, f24, f25, f26, f27, f28, f29, f30, f31, f32,
                     f33, f34, f35)
  ORVO_RECORD_FIELDS(37, f0, f1, f2, f3, f4, f5, f6, f7, f8, f9, f10, f11, f12, f13, f14, f15, f16,
                     f17, f18, f19, f20, f21, f22, f23, f24, f25, f26, f27, f28, f29, f30, f31, f32,
                     f33, f34, f35, f36)
  ORVO_RECORD_FIELDS(38, f0, f1, f2, f3, f4, f5, f6, f7, f8, f9, f10, f11, f12, f13, f14, f15, f16,
                     f17, f18, f19, f20, f21, f22, f23, f24, f25, f26, f27, f28, f29, f30, f31, f32,
                     f33, f34, f35, f36, f37)
  ORVO_RECORD_FIELDS(39, f0, f1, f2, f3, f4, f5, f6, f7, f8, f9, f10, f11, f12, f13, f14, f15, f16,
                     f17, f18, f19, f20, f21, f22, f23, f24, f25, f26, f27, f28, f29, f30, f31, f32,
                     f33, f34, f35, f36, f37, f38)
  ORVO_RECORD_FIELDS(40, f0, f1, f2, f3, f4, f5, f6, f7, f8, f9, f10, f11, f12, f13, f14, f15, f16,
                     f17, f18, f19, f20, f21, f22, f23, f24, f25, f26, f27, f28, f29, f30, f31, f32,
                     f33, f34, f35, f36, f37, f38, f39)
#undef ORVO_RECORD_FIELDS
  return false;
}

}  // namespace orvo
