// ISO 8211 format controls and label sets, and the cutting of a field's data into
// subfield values.
//
// Formats are walked as a sequence that starts again from the top when the list is used
// up; elements that yield no value are dropped when parsed, and a list that yields none
// is refused, so every step of the walk consumes data or ends the field.
#include <string_view>

#include "terrain_generator/input/iso8211/iso8211_model.h"
#include "terrain_generator/input/iso8211/iso8211_reader.h"

namespace ravok::iso8211 {
namespace {

constexpr unsigned char kFt = kIso8211FieldTerminator;
constexpr unsigned char kUt = kIso8211UnitTerminator;
// Widest format width accepted: the field buffer counted in bits, since a B width counts bits, so
// 128000 bytes allow 1024000.
constexpr std::int64_t kMaxWidth = static_cast<std::int64_t>(kIso8211FieldBufferSize) * 8;

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}
bool IsLetter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// Recursive-descent parser over one format-controls text: Parse reads the outer group, Group reads
// a parenthesised list, Element reads one item, and at_ only moves forward.
class FormatParser {
public:
    explicit FormatParser(std::string_view text) : text_(text) {}

    // Resets root first, then requires the outer group to end the text: "(A)(I)" stops after the
    // first ")" and is refused.
    bool Parse(Format& root) {
        root = Format{};
        if (!Group(root.group, 1)) return false;
        return at_ == text_.size();
    }

private:
    // Past the end this yields '\0', which no test below accepts, so every loop stops at the end
    // of the text without its own bounds check.
    char Peek() const { return at_ < text_.size() ? text_[at_] : '\0'; }
    void SkipBlanks() {
        while (Peek() == ' ') ++at_;
    }

    // Digits as a number no larger than `limit`; false when absent or too large.
    bool Number(std::int64_t limit, std::int64_t& value) {
        // The limit is tested after each digit, so the value never grows far past it: with
        // INT32_MAX, "2147483648" is refused at its last digit.
        if (!IsDigit(Peek())) return false;
        value = 0;
        while (IsDigit(Peek())) {
            value = value * 10 + (text_[at_++] - '0');
            if (value > limit) return false;
        }
        return true;
    }

    // "(" element {"," element} ")"; "()" is an empty group.
    bool Group(std::vector<Format>& elements, int depth) {
        // The outer parentheses are depth 1 and each nested group adds one, so at most
        // kMaxFormatNesting levels are read.
        if (depth > kMaxFormatNesting || Peek() != '(') return false;
        ++at_;
        SkipBlanks();
        if (Peek() == ')') {
            ++at_;
            return true;
        }
        // Elements are separated by commas, with blanks allowed around them; "(A,)" fails because
        // Element finds no letter before ")".
        for (;;) {
            Format element;
            if (!Element(element, depth)) return false;
            elements.push_back(std::move(element));
            SkipBlanks();
            if (Peek() == ',') {
                ++at_;
                continue;
            }
            if (Peek() != ')') return false;
            ++at_;
            return true;
        }
    }

    // An optional repeat count, then a nested group or a type letter with an optional "(width)" or
    // "(delimiter)". A repeat of 0 is accepted here and removed by Prune.
    bool Element(Format& element, int depth) {
        SkipBlanks();
        std::int64_t repeat = 1;
        if (IsDigit(Peek()) && !Number(INT32_MAX, repeat)) return false;
        element.repeat = static_cast<std::int32_t>(repeat);
        if (Peek() == '(') return Group(element.group, depth + 1);
        if (!IsLetter(Peek())) return false;
        element.type = text_[at_++];
        // "bST": binary of sign/kind S and T bytes (b11 … b24), as S-57 writes them.
        if (element.type == 'b' && IsDigit(Peek()) && at_ + 1 < text_.size() &&
            IsDigit(text_[at_ + 1])) {
            element.subtype = text_[at_++];
            // "b12" gives subtype '1' and width 16 bits; "b10" gives width 0 and is refused.
            element.width = 8 * (text_[at_++] - '0');
            return element.width > 0;
        }
        // Without parentheses width and delimiter stay 0, which Take reads as a value ended by UT
        // or FT, or as a counted value for binary types.
        if (Peek() != '(') return true;
        ++at_;
        // A digit starts a width, as in "I(6)"; any other single character is the delimiter, as in
        // "A(,)".
        if (IsDigit(Peek())) {
            std::int64_t width = 0;
            if (!Number(kMaxWidth, width)) return false;
            element.width = static_cast<std::int32_t>(width);
        } else {
            if (at_ >= text_.size()) return false;
            element.delimiter = text_[at_++];
        }
        if (Peek() != ')') return false;
        ++at_;
        return true;
    }

    std::string_view text_;
    std::size_t at_ = 0;
};

// Drops the elements that yield no value; true when the group still yields one.
bool Prune(std::vector<Format>& elements) {
    std::vector<Format> kept;
    for (auto& e : elements) {
        if (e.repeat <= 0) continue;
        if (e.IsGroup() && !Prune(e.group)) continue;
        kept.push_back(std::move(e));
    }
    elements = std::move(kept);
    return !elements.empty();
}

// Walks the leaves of a format list in order, repeating each element its count, and
// starting again at the top when the list is used up.
class FormatWalk {
public:
    explicit FormatWalk(const Format& root) : root_(root) {}

    // Each frame holds one element list, the index in it and the uses of the current element.
    // Popping the last frame empties the stack, and the next pass pushes the root again: "(2A,I)"
    // gives A, A, I, A, A, I. It returns only because Prune left a leaf with a positive repeat in
    // every group.
    const Format* Next() {
        for (;;) {
            if (stack_.empty()) stack_.push_back({&root_.group, 0, 0});
            Frame& top = stack_.back();
            if (top.index >= top.elements->size()) {
                stack_.pop_back();
                continue;
            }
            const Format& e = (*top.elements)[top.index];
            if (top.done >= e.repeat) {
                ++top.index;
                top.done = 0;
                continue;
            }
            // done counts a group's entries too, so a group with repeat 3 is walked three times,
            // each with a fresh frame.
            ++top.done;
            if (!e.IsGroup()) return &e;
            stack_.push_back({&e.group, 0, 0});
        }
    }

private:
    struct Frame {
        const std::vector<Format>* elements;
        std::size_t index;
        std::int32_t done;
    };
    const Format& root_;
    std::vector<Frame> stack_;
};

// Value: a value was cut and the field may go on; EndedAtFt: the value ended at an FT, which ends
// the field; Failed: the data does not fit the format.
enum class Cut { Value, EndedAtFt, Failed };

// A cursor over one field's data; packed binary values move it by bits.
class FieldCursor {
public:
    // pos_ is the byte and bit_ the bit inside it (0 to 7, most significant first) of the next
    // unread data; bit_ is nonzero only after a packed binary value.
    FieldCursor(const unsigned char* data, std::size_t size) : data_(data), size_(size) {}

    bool Exhausted() const { return Byte() >= size_; }
    // A partly read byte counts as used: pos_ 3 with bit_ 2 gives byte 4, so Exhausted and the FT
    // tests look past it.
    std::size_t Byte() const { return pos_ + (bit_ ? 1 : 0); }
    void Align() {
        pos_ = Byte();
        bit_ = 0;
    }
    std::size_t Position() const { return pos_ * 8 + bit_; }
    bool AtFinalFt() const { return Byte() + 1 == size_ && data_[Byte()] == kFt; }
    bool AtFt() const { return Byte() < size_ && data_[Byte()] == kFt; }
    void SkipByte() {
        Align();
        ++pos_;
    }

    // Binary widths that are not whole bytes are read without aligning, so consecutive B(4) values
    // share one byte; every other kind starts on a whole byte. B(12) takes bits, B(16) two bytes,
    // B a counted value, A(6) six bytes, A up to UT or FT, A(,) up to ',' or FT.
    Cut Take(const Format& f, std::string& value) {
        if (f.IsBinary() && f.width > 0 && f.width % 8 != 0) return TakeBits(f.width, value);
        Align();
        if (f.IsBinary() && f.width > 0)
            return TakeBytes(static_cast<std::size_t>(f.width / 8), value);
        if (f.IsBinary()) return TakeCountedBinary(value);
        if (f.width > 0) return TakeFixed(static_cast<std::size_t>(f.width), value);
        return TakeDelimited(f.delimiter ? static_cast<unsigned char>(f.delimiter) : kUt, value);
    }

    // Up to the first terminator (UT or FT) from here, or to the end of the data.
    Cut TakeUnit(unsigned char terminator, std::string& value) {
        return TakeDelimited(terminator, value);
    }

private:
    std::size_t Left() const { return size_ - pos_; }

    // Checks the bits left, then copies bit by bit into ceil(bits / 8) bytes, left-aligned with
    // the unused low bits zero. From bit 4 with width 12 the value is 2 bytes and the cursor ends
    // at byte 2, bit 0.
    Cut TakeBits(std::int32_t width, std::string& value) {
        const std::size_t bits = static_cast<std::size_t>(width);
        if ((size_ - pos_) * 8 - bit_ < bits) return Cut::Failed;
        value.assign((bits + 7) / 8, '\0');
        const std::size_t from = Position();
        for (std::size_t b = 0; b < bits; ++b) {
            const std::size_t src = from + b;
            const int bit = (data_[src / 8] >> (7 - src % 8)) & 1;
            value[b / 8] = static_cast<char>(value[b / 8] | (bit << (7 - b % 8)));
        }
        pos_ = (from + bits) / 8;
        bit_ = (from + bits) % 8;
        return Cut::Value;
    }

    Cut TakeBytes(std::size_t count, std::string& value) {
        if (Left() < count) return Cut::Failed;
        value.assign(reinterpret_cast<const char*>(data_ + pos_), count);
        pos_ += count;
        return Cut::Value;
    }

    // A digit d, d digits giving a bit count n, then ceil(n / 8) bytes; all returned.
    Cut TakeCountedBinary(std::string& value) {
        if (Left() < 1 || !IsDigit(static_cast<char>(data_[pos_]))) return Cut::Failed;
        const std::size_t digits = data_[pos_] - '0';
        if (Left() < 1 + digits) return Cut::Failed;
        std::size_t bits = 0;
        for (std::size_t i = 1; i <= digits; ++i) {
            const char c = static_cast<char>(data_[pos_ + i]);
            if (!IsDigit(c)) return Cut::Failed;
            bits = bits * 10 + static_cast<std::size_t>(c - '0');
        }
        // The prefix stays in the value: "216" and two data bytes give total 5.
        const std::size_t total = 1 + digits + (bits + 7) / 8;
        if (Left() < total) return Cut::Failed;
        return TakeBytes(total, value);
    }

    // An FT inside the width is accepted only at its last position, giving a value one byte short
    // that ends the field: A(3) over "AB" and an FT gives "AB". An earlier FT, or fewer than width
    // bytes without one, fails.
    Cut TakeFixed(std::size_t width, std::string& value) {
        const std::size_t seen = width < Left() ? width : Left();
        for (std::size_t i = 0; i < seen; ++i) {
            if (data_[pos_ + i] != kFt) continue;
            if (i + 1 < width) return Cut::Failed;
            value.assign(reinterpret_cast<const char*>(data_ + pos_), i);
            pos_ += i + 1;
            return Cut::EndedAtFt;
        }
        if (Left() < width) return Cut::Failed;
        return TakeBytes(width, value);
    }

    // The terminator or FT is consumed. Running off the end returns the rest as a Value with the
    // cursor at the end, where CutField's loop stops.
    Cut TakeDelimited(unsigned char terminator, std::string& value) {
        std::size_t end = pos_;
        while (end < size_ && data_[end] != terminator && data_[end] != kFt) ++end;
        value.assign(reinterpret_cast<const char*>(data_ + pos_), end - pos_);
        if (end == size_) {
            pos_ = end;
            return Cut::Value;
        }
        pos_ = end + 1;
        return data_[end] == kFt ? Cut::EndedAtFt : Cut::Value;
    }

    const unsigned char* data_;
    std::size_t size_;
    std::size_t pos_ = 0;
    unsigned bit_ = 0;
};

// At most 10 digits, so v stays below 10^10 and fits before the limit test; empty or non-digit
// text fails.
bool ParseCount(const std::string& text, std::int64_t limit, std::int32_t& value) {
    if (text.empty() || text.size() > 10) return false;
    std::int64_t v = 0;
    for (char c : text) {
        if (!IsDigit(c)) return false;
        v = v * 10 + (c - '0');
    }
    if (v > limit) return false;
    value = static_cast<std::int32_t>(v);
    return true;
}

// The dimension prefix read from the data: a count (at least 2) and that many extents,
// each ended by a UT.
bool ReadDimensions(FieldCursor& cursor, std::vector<std::int32_t>& dimensions) {
    std::string text;
    std::int32_t count = 0;
    // Each part must end at a UT; one ended by the FT fails. The count is not stored: "2", "3",
    // "4", each followed by a UT, give dimensions {3, 4}.
    if (cursor.TakeUnit(kUt, text) != Cut::Value || !ParseCount(text, kMaxDimensions, count) ||
        count < 2)
        return false;
    for (std::int32_t i = 0; i < count; ++i) {
        std::int32_t extent = 0;
        if (cursor.TakeUnit(kUt, text) != Cut::Value || !ParseCount(text, INT32_MAX, extent))
            return false;
        dimensions.push_back(extent);
    }
    return true;
}

// Values per row: the first label set's size, or the second's when the first holds one.
std::size_t RowSize(const FieldDescription& d) {
    if (d.labelSets.empty()) return 1;
    // [["A","B"]] gives 2; [[""],["X","Y","Z"]], as a descriptor starting with "*" yields, gives
    // 3. ParseArrayDescriptor gives every set at least one label, so for its sets the result is at
    // least 1, as CutField's modulo needs.
    if (d.labelSets[0].size() == 1 && d.labelSets.size() > 1) return d.labelSets[1].size();
    return d.labelSets[0].size();
}

// Cuts [from, to) at every UT or FT and drops empty pieces; the loop runs to i == to so a last
// piece without a terminator is kept. labelIndex is the count so far: "A", UT, UT, "B" gives "A"
// at 0 and "B" at 1.
void SplitValues(const unsigned char* data, std::size_t from, std::size_t to,
                 std::vector<Value>& values) {
    std::size_t start = from;
    for (std::size_t i = from; i <= to; ++i) {
        if (i < to && data[i] != kUt && data[i] != kFt) continue;
        if (i > start) {
            Value v;
            v.bytes.assign(reinterpret_cast<const char*>(data + start), i - start);
            v.labelIndex = values.size();
            values.push_back(std::move(v));
        }
        start = i + 1;
    }
}

std::size_t FirstFt(const unsigned char* data, std::size_t from, std::size_t size) {
    while (from < size && data[from] != kFt) ++from;
    return from;
}

}  // namespace

// Blanks around the text are trimmed; an empty text means no formats and succeeds. Otherwise it
// must be parenthesised, parse completely and keep at least one element after Prune.
bool ParseFormatControls(const std::string& text, Format& formats) {
    std::string_view t = text;
    while (!t.empty() && t.front() == ' ') t.remove_prefix(1);
    while (!t.empty() && t.back() == ' ') t.remove_suffix(1);
    formats = Format{};
    if (t.empty()) return true;
    if (t.front() != '(' || t.back() != ')') return false;
    FormatParser parser(t);
    if (!parser.Parse(formats)) return false;
    return Prune(formats.group);
}

bool ParseArrayDescriptor(FieldDescription& d, const std::string& text) {
    // Fixed dimensions need structure code '2' and only digits and commas: "2,10,20" gives {10,
    // 20}; the first number must be 2 to kMaxDimensions and match the count of numbers after it.
    const bool dimensions =
        d.StructureCode() == '2' && text.find_first_not_of("0123456789,") == std::string::npos;
    if (dimensions) {
        std::vector<std::int32_t> numbers;
        std::size_t start = 0;
        for (;;) {
            const std::size_t comma = text.find(',', start);
            std::int32_t n = 0;
            if (!ParseCount(text.substr(start, comma - start), INT32_MAX, n)) return false;
            numbers.push_back(n);
            if (comma == std::string::npos) break;
            start = comma + 1;
        }
        if (numbers[0] < 2 || numbers[0] > kMaxDimensions ||
            numbers.size() != static_cast<std::size_t>(numbers[0]) + 1)
            return false;
        d.fixedDimensions.assign(numbers.begin() + 1, numbers.end());
        return true;
    }
    // Otherwise labels: '*' opens a new set, '!' a new label in the current set, any other
    // character extends the current label. "ROWI!COLI" gives one set of two; "*X!Y" gives [[""],
    // ["X","Y"]].
    d.labelSets.assign(1, std::vector<std::string>(1));
    for (char c : text) {
        if (c == '*')
            d.labelSets.emplace_back(1);
        else if (c == '!')
            d.labelSets.back().emplace_back();
        else
            d.labelSets.back().back() += c;
    }
    return true;
}

// Takes an array's dimension prefix from the descriptor or, when it has no label sets, from the
// data. Without formats the data is split at terminators; with formats the walk takes one value
// per leaf until the data or the field ends.
bool CutField(const File& file, DataField& field, const unsigned char* data, std::size_t size) {
    const FieldDescription& d = *field.description;
    field.values.clear();
    field.dimensions.clear();
    FieldCursor cursor(data, size);

    const char code = d.StructureCode();
    const bool array = file.level > 1 && (code == '2' || code == '3');
    if (array) {
        if (!d.fixedDimensions.empty())
            field.dimensions = d.fixedDimensions;
        else if (d.labelSets.empty() && !ReadDimensions(cursor, field.dimensions))
            return false;
    }

    if (!d.HasFormats()) {
        const std::size_t from = cursor.Byte();
        if (file.level == 1 || d.controls.empty()) {
            Value v;
            // The whole field becomes one value without its trailing FT: "ABC" and an FT, size 4,
            // give "ABC".
            const std::size_t end = size > 0 && data[size - 1] == kFt ? size - 1 : size;
            v.bytes.assign(reinterpret_cast<const char*>(data), end);
            field.values.push_back(std::move(v));
        } else if (array || !d.labelSets.empty()) {
            SplitValues(data, from, FirstFt(data, from, size), field.values);
        } else {
            SplitValues(data, from, size, field.values);
        }
        return true;
    }

    const std::size_t rowSize = RowSize(d);
    FormatWalk walk(d.formats);
    while (!cursor.Exhausted()) {
        const Format* format = walk.Next();
        const std::size_t before = cursor.Position();
        Value v;
        const Cut cut = cursor.Take(*format, v.bytes);
        if (cut == Cut::Failed) return false;
        v.format = format;
        v.labelIndex = field.values.size();
        field.values.push_back(std::move(v));
        if (cut == Cut::EndedAtFt) break;
        // Only after a full row of rowSize values is an FT at the cursor taken as the end; with
        // rowSize 3 the test runs after values 3, 6, 9.
        if (field.values.size() % rowSize == 0) {
            // Binary data may hold the FT byte, so only the field's final byte ends it.
            if (format->IsBinary() ? cursor.AtFinalFt() : cursor.AtFt()) {
                cursor.SkipByte();
                break;
            }
        }
        // A cut that moved the cursor by no bits ends the field rather than repeating at the same
        // position.
        if (cursor.Position() == before) break;
    }
    return true;
}

// labelIndex is read as a mixed-radix number, the first set changing fastest. Sets
// [["A","B"],["X","Y","Z"]] and index 3: 3 % 2 picks "B", 1 % 3 picks "Y", giving "B!Y". With no
// sets the label is "".
std::string LabelOf(const FieldDescription& d, std::size_t labelIndex) {
    std::string label;
    std::size_t rest = labelIndex;
    for (std::size_t s = 0; s < d.labelSets.size(); ++s) {
        const auto& set = d.labelSets[s];
        if (s > 0) label += '!';
        label += set[rest % set.size()];
        rest /= set.size();
    }
    return label;
}

std::string FormatText(const Format& f) {
    // Values point only at leaves, so no repeat or group is written. A "b" with subtype writes its
    // byte count (width 16 gives "b12"); otherwise a delimiter wins over a width.
    std::string text(1, f.type);
    if (f.type == 'b' && f.subtype) return text + f.subtype + std::to_string(f.width / 8);
    if (f.delimiter)
        text += std::string("(") + f.delimiter + ")";
    else if (f.width > 0)
        text += "(" + std::to_string(f.width) + ")";
    return text;
}

}  // namespace ravok::iso8211
