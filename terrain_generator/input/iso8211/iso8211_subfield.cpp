// The subfield-by-subfield walk over an ISO 8211 file, and the description of the value
// last returned.
#include <cstring>
#include <string_view>

#include "terrain_generator/input/iso8211/iso8211_model.h"
#include "terrain_generator/input/iso8211/iso8211_reader.h"

namespace ravok {
namespace {

using iso8211::DataField;
using iso8211::File;

// Copies text and a NUL; false when the buffer cannot hold both.
bool CopyOut(std::string_view text, std::span<char> into) {
    // The span needs room for the NUL as well, so one exactly the text's size fails.
    if (into.size() <= text.size()) return false;
    std::memcpy(into.data(), text.data(), text.size());
    into[text.size()] = '\0';
    return true;
}

// True when a later field of the record has anything to return, prefix or values.
bool HasValuesAfter(const File& file, std::size_t index) {
    for (std::size_t i = index + 1; i < file.fields.size(); ++i)
        if (file.fields[i].Count() > 0) return true;
    return false;
}

// The value at position k of a field: the dimension prefix first, then its values.
std::string ValueText(const DataField& field, std::size_t k, const iso8211::Value*& value) {
    value = nullptr;
    if (!field.dimensions.empty()) {
        if (k == 0) return std::to_string(field.dimensions.size());
        if (k <= field.dimensions.size()) return std::to_string(field.dimensions[k - 1]);
        k -= 1 + field.dimensions.size();
    }
    value = &field.values[k];
    return value->bytes;
}

}  // namespace

int ReadIso8211Subfield(std::FILE* stream, std::span<char> tag, char& leaderIdentifier,
                        std::span<char> value, std::int32_t& length, std::int32_t& status) {
    status = kIso8211Failure;
    File* file = iso8211::SelectFile(stream);
    if (!file || !file->ddrParsed) return 0;

    bool recordStart = false;
    for (;;) {
        // A new record is read only once the previous one is used up; a record whose fields all
        // count 0 is passed over and the next one read.
        if (!file->recordInProgress) {
            if (!iso8211::ReadDataRecord(*file, status)) return 0;
            file->recordInProgress = true;
            file->fieldIndex = 0;
            file->valueIndex = 0;
            recordStart = true;
        }
        while (file->fieldIndex < file->fields.size() &&
               file->valueIndex >= file->fields[file->fieldIndex].Count()) {
            ++file->fieldIndex;
            file->valueIndex = 0;
        }
        if (file->fieldIndex < file->fields.size()) break;
        file->recordInProgress = false;  // a record without values: take the next
    }

    const DataField& field = file->fields[file->fieldIndex];
    const std::size_t k = file->valueIndex;
    const iso8211::Value* v = nullptr;
    const std::string text = ValueText(field, k, v);
    const bool binary = v && v->format && v->format->IsBinary();
    // Character values end at their first NUL byte; binary ones keep every byte, and length
    // follows the chosen view.
    const std::string_view out = binary ? std::string_view(text) : std::string_view(text.c_str());
    status = kIso8211Failure;
    if (!CopyOut(field.tag, tag) || !CopyOut(out, value)) return 0;
    leaderIdentifier = file->drLeader.identifier;
    length = static_cast<std::int32_t>(out.size());

    // The first value of a record gives 2, the first of a later field 6, any other 1. The last
    // value of a field then gives 5 unless it also started the record; the last of the record
    // gives 3, or 4 when nothing follows in the stream.
    if (k == 0)
        status = recordStart ? kIso8211RecordStart : kIso8211FieldStart;
    else
        status = kIso8211InField;
    // CheckIso8211Subfield describes this position.
    file->lastField = &field;
    file->lastValue = k;
    ++file->valueIndex;

    if (file->valueIndex == field.Count()) {
        if (HasValuesAfter(*file, file->fieldIndex)) {
            if (status != kIso8211RecordStart) status = kIso8211FieldEnd;
        } else {
            status = iso8211::AtEndOfFile(stream) ? kIso8211EndOfFile : kIso8211RecordEnd;
            file->recordInProgress = false;
        }
    }
    return 1;
}

int CheckIso8211Subfield(std::FILE* stream, const std::string& tag, std::span<char> label,
                         std::span<char> format) {
    File* file = iso8211::SelectFile(stream);
    // tag need only name a described field; the label and format returned are those of the value
    // last read.
    if (!file || !file->FindDescription(tag) || !file->lastField) return 0;
    const DataField& field = *file->lastField;
    const std::size_t k = file->lastValue;
    // Dimension prefix entries have fixed labels and the format I.
    if (!field.dimensions.empty() && k <= field.dimensions.size())
        return CopyOut(k == 0 ? "NUMBER OF DIMENSIONS" : "DIMENSION LENGTH", label) &&
               CopyOut("I", format);
    const iso8211::Value* v = nullptr;
    ValueText(field, k, v);
    const std::string labelText = iso8211::LabelOf(*field.description, v->labelIndex);
    const std::string formatText = v->format ? iso8211::FormatText(*v->format) : std::string();
    return CopyOut(labelText, label) && CopyOut(formatText, format);
}

}  // namespace ravok
