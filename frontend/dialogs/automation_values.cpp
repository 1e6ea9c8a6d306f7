/*
 * Builds tagged automation values, reads them back as 32-bit integers, and holds numeric arrays
 * whose bounds and data are reached through checked, lock-counted calls. Apart from Null, the
 * Variant factories in this code set vt_ together with the one payload member that belongs to it,
 * and ToInt32 and array() pick the member to read from vt_ alone, so tag and payload must change
 * together. By-reference values keep the caller's address and read through it at the time of the
 * call. Texts are stored as UTF-16 and turned into UTF-8 before they are parsed as numbers.
 */
#include "frontend/dialogs/automation_values.h"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <numeric>
#include <utility>

#include <QString>

namespace automation {

namespace {

// Bytes per element. A type without its own case, VT_R8 among them, takes 8.
std::size_t elementSize(VARTYPE type) {
    switch (type) {
    case VT_I2:
    case VT_BOOL: return 2;
    case VT_I4:
    case VT_R4: return 4;
    default: return 8;
    }
}

// The range is tested after rounding: 2147483647.4 becomes 2147483647 and passes, while
// 2147483647.5 becomes 2147483648 and is refused. On failure *out keeps its old value.
bool roundToInt32(double v, std::int32_t* out) {
    // NaN would slip through the range test below, since both comparisons are false for it.
    if (!std::isfinite(v)) return false;
    const double r = std::nearbyint(v);  // the default rounding: halves to even
    if (r < -2147483648.0 || r > 2147483647.0) return false;
    *out = static_cast<std::int32_t>(r);
    return true;
}

// Reads " 2.5 " as 2 and "1e3" as 1000: blanks and tabs at the ends are dropped, strtod parses the
// rest, and roundToInt32 applies the same rounding and range as for real values.
bool textToInt32(const std::u16string& text, std::int32_t* out) {
    const std::string s = ToProgramText(text);
    std::size_t b = 0, e = s.size();
    while (b < e && (s[b] == ' ' || s[b] == '\t')) ++b;
    while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t')) --e;
    if (b == e) return false;
    const std::string body = s.substr(b, e - b);
    const char* p = body.c_str();
    // strtod also takes words such as "inf" and "nan", so a digit, or a point followed by a digit,
    // must come first after an optional sign.
    const char* digits = (*p == '+' || *p == '-') ? p + 1 : p;
    if (!(std::isdigit(static_cast<unsigned char>(*digits)) ||
          (*digits == '.' && std::isdigit(static_cast<unsigned char>(digits[1])))))
        return false;
    // Without this, strtod would read "0x10" as hexadecimal 16.
    if (digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X')) return false;
    char* end = nullptr;
    const double v = std::strtod(p, &end);
    // Parsing stops at the first character that does not fit, so "12abc" leaves end at "a" and is
    // refused.
    if (*end != '\0') return false;
    return roundToInt32(v, out);
}

}  // namespace

SafeArray::SafeArray(VARTYPE elementType, std::vector<Bound> bounds)
    : elementType_(elementType), bounds_(std::move(bounds)) {
    // Whole 8-byte words keep every element type aligned. Three VT_I2 elements need 6 bytes, and
    // (6 + 7) / 8 gives one word.
    const std::size_t bytes = elementCount() * elementSize(elementType_);
    storage_.assign((bytes + 7) / 8, 0);
}

std::size_t SafeArray::elementCount() const {
    // The product starts at 1, so an array without dimensions would otherwise count one element. A
    // zero count in any dimension also gives 0.
    if (bounds_.empty()) return 0;
    return std::accumulate(bounds_.begin(), bounds_.end(), std::size_t{1},
                           [](std::size_t n, const Bound& b) { return n * b.count; });
}

int SafeArray::lowerBound(std::uint32_t dim, std::int32_t* lower) const {
    // Dimensions are numbered from 1, so dim 1 reads bounds_[0]. A refused dim leaves the output
    // unwritten.
    if (dim < 1 || dim > dims()) return ARRAY_BAD_INDEX;
    *lower = bounds_[dim - 1].lower;
    return ARRAY_OK;
}

int SafeArray::upperBound(std::uint32_t dim, std::int32_t* upper) const {
    if (dim < 1 || dim > dims()) return ARRAY_BAD_INDEX;
    // The upper bound is inclusive: lower -2 with count 3 gives 0, and a count of 0 gives lower -
    // 1. The 64-bit sum keeps the signed bound from being converted to unsigned.
    const Bound& b = bounds_[dim - 1];
    *upper = static_cast<std::int32_t>(static_cast<std::int64_t>(b.lower) + b.count - 1);
    return ARRAY_OK;
}

int SafeArray::accessData(void** data) {
    // Each successful call needs its own unaccessData. A refused call neither counts a lock nor
    // writes the pointer.
    if (locks_ >= kMaxLocks) return ARRAY_LOCK_LIMIT;
    ++locks_;
    *data = storage_.data();
    return ARRAY_OK;
}

int SafeArray::unaccessData() {
    if (locks_ == 0) return ARRAY_NOT_LOCKED;
    --locks_;
    return ARRAY_OK;
}

std::uint32_t SafeArrayGetDim(const SafeArray* array) {
    return array == nullptr ? 0 : array->dims();
}

int SafeArrayGetLBound(const SafeArray* array, std::uint32_t dim, std::int32_t* lower) {
    return array == nullptr ? ARRAY_INVALID : array->lowerBound(dim, lower);
}

int SafeArrayGetUBound(const SafeArray* array, std::uint32_t dim, std::int32_t* upper) {
    return array == nullptr ? ARRAY_INVALID : array->upperBound(dim, upper);
}

int SafeArrayAccessData(SafeArray* array, void** data) {
    return array == nullptr ? ARRAY_INVALID : array->accessData(data);
}

int SafeArrayUnaccessData(SafeArray* array) {
    return array == nullptr ? ARRAY_INVALID : array->unaccessData();
}

Variant Variant::Null() {
    Variant v;
    v.vt_ = VT_NULL;
    return v;
}

Variant Variant::FromInt16(std::int16_t value) {
    Variant v;
    v.vt_ = VT_I2;
    v.integer_ = value;
    return v;
}

Variant Variant::FromInt32(std::int32_t value) {
    Variant v;
    v.vt_ = VT_I4;
    v.integer_ = value;
    return v;
}

Variant Variant::FromFloat(float value) {
    Variant v;
    v.vt_ = VT_R4;
    v.real_ = value;
    return v;
}

Variant Variant::FromDouble(double value) {
    Variant v;
    v.vt_ = VT_R8;
    v.real_ = value;
    return v;
}

Variant Variant::FromBool(bool value) {
    Variant v;
    v.vt_ = VT_BOOL;
    // All bits set stands for true, so ToInt32 can return integer_ for booleans without a case of
    // its own.
    v.integer_ = value ? -1 : 0;
    return v;
}

Variant Variant::FromString(std::u16string text) {
    Variant v;
    v.vt_ = VT_BSTR;
    v.text_ = std::move(text);
    return v;
}

Variant Variant::FromUtf8(const std::string& text) { return FromString(FromProgramText(text)); }

Variant Variant::Int32Ref(std::int32_t* target) {
    Variant v;
    v.vt_ = VT_BYREF | VT_I4;
    v.ref_ = target;
    return v;
}

Variant Variant::DoubleRef(double* target) {
    Variant v;
    v.vt_ = VT_BYREF | VT_R8;
    v.ref_ = target;
    return v;
}

Variant Variant::StringRef(std::u16string* target) {
    Variant v;
    v.vt_ = VT_BYREF | VT_BSTR;
    v.ref_ = target;
    return v;
}

Variant Variant::Array(SafeArray* array) {
    Variant v;
    // VT_EMPTY is 0, so a null array leaves the bare VT_ARRAY tag.
    v.vt_ = static_cast<VARTYPE>(VT_ARRAY | (array != nullptr ? array->elementType() : VT_EMPTY));
    v.array_ = array;
    return v;
}

Variant Variant::ArrayRef(SafeArray** array) {
    Variant v;
    // The element type is taken now. If the caller later puts another array in the variable,
    // array() returns the new one but vt_ still carries this type.
    const VARTYPE element = array != nullptr && *array != nullptr ? (*array)->elementType()
                                                                  : VT_EMPTY;
    v.vt_ = static_cast<VARTYPE>(VT_BYREF | VT_ARRAY | element);
    v.ref_ = array;
    return v;
}

SafeArray* Variant::array() const {
    if ((vt_ & VT_ARRAY) == 0) return nullptr;
    if ((vt_ & VT_BYREF) == 0) return array_;
    auto* const* slot = static_cast<SafeArray* const*>(ref_);
    return slot != nullptr ? *slot : nullptr;
}

bool Variant::ToInt32(std::int32_t* out) const {
    // Must come before the by-reference test, because ArrayRef sets both flags and its ref_ points
    // to an array pointer, not to a number.
    if ((vt_ & VT_ARRAY) != 0) return false;
    if ((vt_ & VT_BYREF) != 0) {
        if (ref_ == nullptr) return false;
        // Only the three scalar types that have a by-reference factory are read; another type must
        // not have ref_ cast on a guess.
        switch (vt_ & ~VT_BYREF) {
        case VT_I4: *out = *static_cast<const std::int32_t*>(ref_); return true;
        case VT_R8: return roundToInt32(*static_cast<const double*>(ref_), out);
        case VT_BSTR: return textToInt32(*static_cast<const std::u16string*>(ref_), out);
        default: return false;
        }
    }
    switch (vt_) {
    case VT_EMPTY: *out = 0; return true;
    case VT_I2:
    case VT_I4:
    case VT_BOOL: *out = static_cast<std::int32_t>(integer_); return true;
    case VT_R4:
    case VT_R8: return roundToInt32(real_, out);
    case VT_BSTR: return textToInt32(text_, out);
    default: return false;
    }
}

std::string ToProgramText(const std::u16string& text) {
    // The length is passed along, so the text need not end in a zero.
    const QByteArray bytes =
        QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size())).toUtf8();
    return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

std::u16string FromProgramText(const std::string& text) {
    const QString s = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    // utf16() points into s, so the characters are copied out before s goes away. The size counts
    // UTF-16 units, not characters.
    return std::u16string(reinterpret_cast<const char16_t*>(s.utf16()),
                          static_cast<std::size_t>(s.size()));
}

}  // namespace automation
