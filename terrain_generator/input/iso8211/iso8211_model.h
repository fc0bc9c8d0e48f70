// What the ISO 8211 reader keeps of one open file: the parsed DDR (field descriptions
// with their formats and labels) and the current data record cut into values. Shared by
// the reader's source files only.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace ravok::iso8211 {

// Groups nested deeper than this are refused: real formats nest two or three levels.
inline constexpr int kMaxFormatNesting = 16;
// Dimensions of an array field beyond this are refused.
inline constexpr int kMaxDimensions = 16;

// One element of a format-controls text: a type letter with its width or delimiter, or
// a parenthesised group of elements, repeated `repeat` times.
struct Format {
    std::int32_t repeat = 1;
    char type = 0;              // 0 for a group
    std::int32_t width = 0;     // characters, bits for "B"; 0 = variable
    char delimiter = 0;         // 0 = none (the unit terminator ends the value)
    std::vector<Format> group;  // the elements of a group

    bool IsGroup() const { return type == 0; }
    bool IsBinary() const { return type == 'B' || type == 'b'; }
    char subtype = 0;
};

struct FieldDescription {
    std::string tag;
    std::int64_t length = 0;
    std::int64_t position = 0;
    std::string controls;  // 6 characters at levels 2 and 3, empty at level 1
    std::string name;
    std::vector<std::vector<std::string>> labelSets;
    std::vector<std::int32_t> fixedDimensions;  // extents, when the descriptor gives them
    Format formats;  // the whole list as one group; empty group = no formats

    char StructureCode() const { return controls.empty() ? 0 : controls[0]; }
    bool HasFormats() const { return !formats.group.empty(); }
};

struct Value {
    std::string bytes;
    const Format* format = nullptr;  // null when the field has no formats
    std::size_t labelIndex = 0;      // position of the value in its field's label walk
};

struct DataField {
    std::string tag;
    std::int64_t length = 0;
    std::int64_t position = 0;
    const FieldDescription* description = nullptr;
    std::vector<std::int32_t> dimensions;  // the dimension prefix returned first
    std::vector<Value> values;

    std::size_t Count() const {
        return dimensions.empty() ? values.size() : 1 + dimensions.size() + values.size();
    }
};

struct DirectoryEntry {
    std::string tag;
    std::int64_t length = 0;
    std::int64_t position = 0;
};

struct Leader {
    std::int64_t recordLength = 0;
    char identifier = 0;
    std::int64_t baseAddress = 0;
    int lengthSize = 0;
    int positionSize = 0;
    int tagSize = 0;
};

struct File {
    std::FILE* stream = nullptr;
    std::string fileName;
    char mode = 'r';
    std::int64_t fileSize = 0;

    // DDR
    bool ddrParsed = false;
    std::int64_t ddrLength = 0;
    int level = 0;
    int controlLength = 6;
    char inlineCodeExtension = ' ';
    char version = ' ';
    char applicationIndicator = ' ';
    std::string extendedCharSet;
    Leader ddrLeader;
    std::vector<FieldDescription> descriptions;
    std::string fileTitle;
    std::vector<std::pair<std::string, std::string>> tagPairs;
    std::string field0002;

    // current data record
    Leader drLeader;
    bool reuseLeader = false;
    std::vector<DirectoryEntry> directory;
    std::vector<DataField> fields;
    std::vector<std::int64_t> recordOffsets;

    // reading position: a record is in progress while fieldIndex < fields.size()
    bool recordInProgress = false;
    std::size_t fieldIndex = 0;
    std::size_t valueIndex = 0;  // within DataField::Count()
    const DataField* lastField = nullptr;
    std::size_t lastValue = 0;

    const FieldDescription* FindDescription(const std::string& tag) const {
        for (const auto& d : descriptions)
            if (d.tag == tag) return &d;
        return nullptr;
    }
};

// The open-file list and the current selection.
File* SelectFile(std::FILE* stream);

// Reads the next data record into file.fields. Status 4 when the file ended before it,
// else 0 on failure.
bool ReadDataRecord(File& file, std::int32_t& status);

// True when nothing follows at the stream's position (end of file, 0x1A or '^'); the
// byte is left unread.
bool AtEndOfFile(std::FILE* stream);

// Parses a format-controls text; false when it is malformed, nests too deeply or
// consumes nothing in one full pass.
bool ParseFormatControls(const std::string& text, Format& formats);

// Parses an array descriptor into label sets or fixed dimensions.
bool ParseArrayDescriptor(FieldDescription& description, const std::string& text);

// Cuts one field's data (which ends with its own bytes, bounded) into values.
bool CutField(const File& file, DataField& field, const unsigned char* data, std::size_t size);

// The label of a value: the current label of every set joined with "!".
std::string LabelOf(const FieldDescription& description, std::size_t labelIndex);

// "A", "I(6)", "B(16)", "A(,)".
std::string FormatText(const Format& format);

}  // namespace ravok::iso8211
