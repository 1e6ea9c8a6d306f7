// The argument values of the automation entries: a tagged value that holds a number, a
// UTF-16 string or an array of numbers, by value or through the caller's address, and
// the arrays with their dimensions, bounds and data locks.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace automation {

using VARTYPE = std::uint16_t;
inline constexpr VARTYPE VT_EMPTY = 0;
inline constexpr VARTYPE VT_NULL = 1;
inline constexpr VARTYPE VT_I2 = 2;
inline constexpr VARTYPE VT_I4 = 3;
inline constexpr VARTYPE VT_R4 = 4;
inline constexpr VARTYPE VT_R8 = 5;
inline constexpr VARTYPE VT_BSTR = 8;
inline constexpr VARTYPE VT_BOOL = 11;
inline constexpr VARTYPE VT_ARRAY = 0x2000;
inline constexpr VARTYPE VT_BYREF = 0x4000;

// Results of the array operations: 0 done.
inline constexpr int ARRAY_OK = 0;
inline constexpr int ARRAY_BAD_INDEX = 1;     // no such dimension
inline constexpr int ARRAY_INVALID = 2;       // no array
inline constexpr int ARRAY_LOCK_LIMIT = 3;    // locked as often as a lock count can hold
inline constexpr int ARRAY_NOT_LOCKED = 4;

// A rectangular array of 2-, 4- or 8-byte elements. Each dimension has a lower bound and
// an element count; the data are zeroed when made.
class SafeArray {
public:
    struct Bound {
        std::int32_t lower;
        std::uint32_t count;
    };
    static constexpr std::uint32_t kMaxLocks = 65535;

    SafeArray(VARTYPE elementType, std::vector<Bound> bounds);

    VARTYPE elementType() const { return elementType_; }
    std::uint32_t dims() const { return static_cast<std::uint32_t>(bounds_.size()); }
    std::size_t elementCount() const;
    std::uint32_t locks() const { return locks_; }

    // The data, for the owner that fills or reads them outside a lock.
    template <class T>
    T* elements() {
        return reinterpret_cast<T*>(storage_.data());
    }

    int lowerBound(std::uint32_t dim, std::int32_t* lower) const;
    int upperBound(std::uint32_t dim, std::int32_t* upper) const;
    int accessData(void** data);
    int unaccessData();

private:
    VARTYPE elementType_;
    std::vector<Bound> bounds_;
    std::vector<std::uint64_t> storage_;  // 8-byte aligned
    std::uint32_t locks_ = 0;
};

// The array operations on a possibly null array.
std::uint32_t SafeArrayGetDim(const SafeArray* array);
int SafeArrayGetLBound(const SafeArray* array, std::uint32_t dim, std::int32_t* lower);
int SafeArrayGetUBound(const SafeArray* array, std::uint32_t dim, std::int32_t* upper);
int SafeArrayAccessData(SafeArray* array, void** data);
int SafeArrayUnaccessData(SafeArray* array);

// One argument. The by-reference forms point into the caller's storage, which outlives
// the call; an array by value points to an array that the caller keeps as well.
class Variant {
public:
    Variant() = default;

    static Variant Empty() { return {}; }
    static Variant Null();
    static Variant FromInt16(std::int16_t v);
    static Variant FromInt32(std::int32_t v);
    static Variant FromFloat(float v);
    static Variant FromDouble(double v);
    static Variant FromBool(bool v);
    static Variant FromString(std::u16string text);
    static Variant FromUtf8(const std::string& text);
    static Variant Int32Ref(std::int32_t* target);
    static Variant DoubleRef(double* target);
    static Variant StringRef(std::u16string* target);
    // VT_ARRAY | element type, the array by value.
    static Variant Array(SafeArray* array);
    // VT_BYREF | VT_ARRAY | element type, the caller's array variable by address.
    static Variant ArrayRef(SafeArray** array);

    VARTYPE vt() const { return vt_; }
    // The text of a VT_BSTR value; empty for every other type.
    const std::u16string& text() const { return text_; }
    // The array of an array value (either form); null for every other type.
    SafeArray* array() const;

    // The value as a 4-byte integer, as a type conversion of a copy would give it: numbers
    // round to the nearest integer (halves to even), texts are read as numbers, empty is
    // 0, true is -1. False for null, arrays, texts that are no number and values beyond
    // the 32-bit range.
    bool ToInt32(std::int32_t* out) const;

private:
    VARTYPE vt_ = VT_EMPTY;
    std::int64_t integer_ = 0;
    double real_ = 0.0;
    std::u16string text_;
    SafeArray* array_ = nullptr;
    void* ref_ = nullptr;
};

// The program's code page is UTF-8.
std::string ToProgramText(const std::u16string& text);
std::u16string FromProgramText(const std::string& text);

}  // namespace automation
