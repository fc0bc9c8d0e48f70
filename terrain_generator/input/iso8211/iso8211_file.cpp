// ISO 8211 files and records: the open-file list, the DDR (leader, directory, field
// descriptions) and the reading of data records.
//
// Fields are taken one after another from the start of a record's field area, each of
// its directory length; a length or base address that points past the record, or a
// record length that points past the file, fails the read before any byte is used.
#include <algorithm>
#include <cstring>
#include <optional>
#include <set>
#include <string_view>
#include <vector>

#include "platform/files.h"
#include "terrain_generator/input/iso8211/iso8211_model.h"
#include "terrain_generator/input/iso8211/iso8211_reader.h"

namespace ravok {
namespace iso8211 {
namespace {

constexpr std::size_t kLeaderSize = 24;
constexpr char kFt = static_cast<char>(kIso8211FieldTerminator);
constexpr char kUt = static_cast<char>(kIso8211UnitTerminator);

std::vector<std::unique_ptr<File>>& OpenFiles() {
    static std::vector<std::unique_ptr<File>> files;
    return files;
}

File* current = nullptr;

// The field buffer that every field's data passes through on its way to being cut.
std::vector<unsigned char>& FieldBuffer() {
    static std::vector<unsigned char> buffer(kIso8211FieldBufferSize);
    return buffer;
}

bool ReadExact(std::FILE* stream, void* into, std::size_t size) {
    return size == 0 || std::fread(into, 1, size, stream) == size;
}

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// A decimal of a fixed-width text: leading blanks allowed, conversion stops at the first
// non-digit, at least one digit required.
std::optional<std::int64_t> Decimal(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && text[i] == ' ') ++i;
    if (i == text.size() || !IsDigit(text[i])) return std::nullopt;
    std::int64_t value = 0;
    for (; i < text.size() && IsDigit(text[i]); ++i) value = value * 10 + (text[i] - '0');
    return value;
}

std::optional<int> Digit(char c, int low, int high) {
    if (!IsDigit(c) || c - '0' < low || c - '0' > high) return std::nullopt;
    return c - '0';
}

// The numeric value of a tag, or -1 when it is not numeric.
std::int64_t TagValue(const std::string& tag) {
    auto v = Decimal(tag);
    return v ? *v : -1;
}

// Splits text at UT and FT into pieces (empty ones kept); stops at the first FT.
std::vector<std::string> SplitParts(std::string_view text) {
    std::vector<std::string> parts(1);
    for (char c : text) {
        if (c == kFt) break;
        if (c == kUt)
            parts.emplace_back();
        else
            parts.back() += c;
    }
    return parts;
}

std::string_view WithoutFinalFt(std::string_view text) {
    if (!text.empty() && text.back() == kFt) text.remove_suffix(1);
    return text;
}

// Leader fields common to DDR and DR: record length, base address and the entry map.
bool ParseLeaderSizes(const char* raw, Leader& leader) {
    if (std::memchr(raw, kFt, kLeaderSize)) return false;
    auto length = Decimal({raw, 5});
    auto base = Decimal({raw + 12, 5});
    auto lengthSize = Digit(raw[20], 1, 9);
    auto positionSize = Digit(raw[21], 1, 9);
    auto reserved = Digit(raw[22], 0, 9);
    auto tagSize = Digit(raw[23], 1, 7);
    if (!length || !base || !lengthSize || !positionSize || !reserved || !tagSize) return false;
    leader.recordLength = *length;
    leader.identifier = raw[6];
    leader.baseAddress = *base;
    leader.lengthSize = *lengthSize;
    leader.positionSize = *positionSize;
    leader.tagSize = *tagSize;
    return true;
}

// Reads the directory that follows a leader at `start` and settles the record length
// (computed from the last entry when the leader gives 0); checks the record against the
// file. Leaves the stream at the start of the field area.
bool ReadDirectory(File& file, std::int64_t start, Leader& leader,
                   std::vector<DirectoryEntry>& entries) {
    entries.clear();
    const std::int64_t base = leader.baseAddress;
    if (base < static_cast<std::int64_t>(kLeaderSize) + 1 || start + base > file.fileSize)
        return false;
    std::string raw(static_cast<std::size_t>(base) - kLeaderSize, '\0');
    if (!ReadExact(file.stream, raw.data(), raw.size())) return false;

    const std::size_t entrySize = leader.tagSize + leader.lengthSize + leader.positionSize;
    const std::size_t count = (raw.size() - 1) / entrySize;
    for (std::size_t i = 0; i < count; ++i) {
        std::string_view entry(raw.data() + i * entrySize, entrySize);
        // A terminator inside an entry means the directory is shorter than it says.
        if (entry.find_first_of(std::string_view("\x1e\x1f", 2)) != std::string_view::npos)
            return false;
        DirectoryEntry e;
        e.tag = std::string(entry.substr(0, leader.tagSize));
        auto length = Decimal(entry.substr(leader.tagSize, leader.lengthSize));
        auto position = Decimal(entry.substr(leader.tagSize + leader.lengthSize));
        if (!length || !position) return false;
        e.length = *length;
        e.position = *position;
        entries.push_back(std::move(e));
    }

    if (leader.recordLength == 0)
        leader.recordLength =
            entries.empty() ? base : base + entries.back().position + entries.back().length;
    return leader.recordLength >= base && leader.recordLength <= file.fileSize - start;
}

// The field controls of levels 2 and 3, then what follows them.
bool SplitControls(const File& file, std::string_view data, std::string& controls,
                   std::string_view& rest) {
    const std::size_t size = static_cast<std::size_t>(file.level == 1 ? 0 : file.controlLength);
    if (data.size() < size) return false;
    controls = std::string(data.substr(0, size));
    if (controls.find(kFt) != std::string::npos) return false;
    rest = data.substr(size);
    return true;
}

bool ParseDescription(File& file, FieldDescription& d, std::string_view data) {
    const std::int64_t tagValue = TagValue(d.tag);
    std::string_view rest = data;

    if (tagValue == 0) {
        if (!SplitControls(file, data, d.controls, rest)) return false;
        auto parts = SplitParts(rest);
        file.fileTitle = parts[0];
        if (parts.size() > 1) {
            const std::string& tags = parts[1];
            const std::size_t size = file.ddrLeader.tagSize;
            for (std::size_t i = 0; i + 2 * size <= tags.size(); i += 2 * size)
                file.tagPairs.emplace_back(tags.substr(i, size), tags.substr(i + size, size));
        }
        return true;
    }
    if (tagValue == 2) {
        file.field0002 = std::string(WithoutFinalFt(data));
        return true;
    }
    if (file.level == 1) {
        d.name = std::string(WithoutFinalFt(data));
        return true;
    }

    if (!SplitControls(file, data, d.controls, rest)) return false;
    std::string descriptor, formats;
    if (d.StructureCode() != '0') {
        auto parts = SplitParts(rest);
        d.name = parts[0];
        if (parts.size() > 1) descriptor = parts[1];
        if (parts.size() > 2) formats = parts[2];
    } else if (rest.size() >= 2) {
        auto parts = SplitParts(rest);
        d.name = parts[0];
        if (parts.size() > 1) formats = parts[1];
    }
    if (!descriptor.empty() && !ParseArrayDescriptor(d, descriptor)) return false;
    return ParseFormatControls(formats, d.formats);
}

// Levels 1 and 2: control fields 0 to 9 first and ascending, no tag twice, "0001" there.
bool TagOrderIsValid(const File& file) {
    std::set<std::string> seen;
    bool otherSeen = false, recordIdentifier = false;
    std::int64_t lastControl = -1;
    for (const auto& d : file.descriptions) {
        if (!seen.insert(d.tag).second) return false;
        const std::int64_t value = TagValue(d.tag);
        if (value >= 0 && value <= 9) {
            if (otherSeen || value <= lastControl) return false;
            lastControl = value;
            recordIdentifier = recordIdentifier || value == 1;
        } else {
            otherSeen = true;
        }
    }
    return recordIdentifier;
}

bool ParseDdr(File& file) {
    file.descriptions.clear();
    file.tagPairs.clear();
    file.fileTitle.clear();
    file.field0002.clear();
    if (std::fseek(file.stream, 0, SEEK_SET) != 0) return false;

    char raw[kLeaderSize];
    if (!ReadExact(file.stream, raw, kLeaderSize)) return false;
    Leader& leader = file.ddrLeader;
    if (!ParseLeaderSizes(raw, leader)) return false;
    auto level = Digit(raw[5], 1, 3);
    auto controlLength = Decimal({raw + 10, 2});
    if (!level || raw[6] != 'L' || !controlLength) return false;
    // Six characters of field controls at levels 2 and 3; S-57 files add a three-character
    // truncated escape sequence at level 3.
    const bool controlsFit = *level == 1
                                 ? *controlLength == 0
                                 : *controlLength == 6 || (*level == 3 && *controlLength == 9);
    if (!controlsFit) return false;
    file.level = *level;
    file.controlLength = static_cast<int>(*controlLength);
    file.inlineCodeExtension = raw[7];
    file.version = raw[8];
    file.applicationIndicator = raw[9];
    file.extendedCharSet.assign(raw + 17, 3);

    std::vector<DirectoryEntry> entries;
    if (!ReadDirectory(file, 0, leader, entries)) return false;
    std::vector<char> area(static_cast<std::size_t>(leader.recordLength - leader.baseAddress));
    if (!ReadExact(file.stream, area.data(), area.size())) return false;

    file.descriptions.reserve(entries.size());
    std::size_t offset = 0;
    for (const auto& e : entries) {
        if (e.length > static_cast<std::int64_t>(area.size() - offset)) return false;
        FieldDescription d;
        d.tag = e.tag;
        d.length = e.length;
        d.position = e.position;
        std::string_view data(area.data() + offset, static_cast<std::size_t>(e.length));
        offset += static_cast<std::size_t>(e.length);
        if (!ParseDescription(file, d, data)) return false;
        file.descriptions.push_back(std::move(d));
    }
    if (file.level < 3 && !TagOrderIsValid(file)) return false;

    file.ddrLength = leader.recordLength;
    file.ddrParsed = true;
    return true;
}

// Levels 1 and 2: the record starts with "0001" and follows the DDR's field order.
bool DirectoryOrderIsValid(const File& file) {
    if (file.directory.empty() || TagValue(file.directory[0].tag) != 1) return false;
    std::size_t at = 0;
    for (const auto& e : file.directory) {
        while (at < file.descriptions.size() && file.descriptions[at].tag != e.tag) ++at;
        if (at == file.descriptions.size()) return false;
    }
    return true;
}

// True when what is left after a record is too short for a leader and holds nothing but
// field terminators, as GDAL's ADRG writer leaves one after its image record. The
// stream stays where it was.
bool OnlyTerminatorsLeft(File& file, std::int64_t start) {
    const std::int64_t left = file.fileSize - start;
    if (left <= 0 || left >= static_cast<std::int64_t>(kLeaderSize)) return false;
    char tail[kLeaderSize];
    const bool read = ReadExact(file.stream, tail, static_cast<std::size_t>(left));
    std::fseek(file.stream, start, SEEK_SET);
    return read && std::all_of(tail, tail + left, [](char c) { return c == kFt; });
}

bool ReadRecordBody(File& file, std::int32_t& status) {
    status = kIso8211Failure;
    const std::int64_t start = std::ftell(file.stream);
    if (start < 0) return false;
    file.recordOffsets.push_back(start);
    if (AtEndOfFile(file.stream) || (!file.reuseLeader && OnlyTerminatorsLeft(file, start))) {
        status = kIso8211EndOfFile;
        return false;
    }

    Leader& leader = file.drLeader;
    std::int64_t dataLength = 0;
    if (!file.reuseLeader) {
        file.fields.clear();
        char raw[kLeaderSize];
        if (!ReadExact(file.stream, raw, kLeaderSize)) return false;
        if (!ParseLeaderSizes(raw, leader)) return false;
        if (leader.identifier != 'D' && leader.identifier != 'R') return false;
        if (leader.tagSize != file.ddrLeader.tagSize) return false;
        if (!ReadDirectory(file, start, leader, file.directory)) return false;
        if (file.level < 3 && !DirectoryOrderIsValid(file)) return false;
        for (const auto& e : file.directory) {
            DataField field;
            field.tag = e.tag;
            field.length = e.length;
            field.position = e.position;
            field.description = file.FindDescription(e.tag);
            if (!field.description) return false;
            file.fields.push_back(std::move(field));
        }
        file.reuseLeader = leader.identifier == 'R';
        dataLength = leader.recordLength - leader.baseAddress;
    } else {
        // The records after an "R" leader are field data only, of the same length.
        dataLength = leader.recordLength - leader.baseAddress;
        if (dataLength <= 0 || dataLength > file.fileSize - start) return false;
        for (auto& field : file.fields) {
            field.values.clear();
            field.dimensions.clear();
        }
    }

    std::vector<unsigned char> data(static_cast<std::size_t>(dataLength));
    if (!ReadExact(file.stream, data.data(), data.size())) return false;

    std::vector<unsigned char>& buffer = FieldBuffer();
    std::size_t offset = 0;
    for (auto& field : file.fields) {
        if (field.length > static_cast<std::int64_t>(buffer.size()) ||
            field.length > static_cast<std::int64_t>(data.size() - offset))
            return false;
        const std::size_t size = static_cast<std::size_t>(field.length);
        std::copy_n(data.data() + offset, size, buffer.data());
        offset += size;
        if (!CutField(file, field, buffer.data(), size)) return false;
    }
    return true;
}

}  // namespace

File* SelectFile(std::FILE* stream) {
    current = nullptr;
    if (!stream) return nullptr;
    for (auto& file : OpenFiles())
        if (file->stream == stream) current = file.get();
    return current;
}

bool AtEndOfFile(std::FILE* stream) {
    const int c = std::fgetc(stream);
    if (c == EOF) {
        std::clearerr(stream);
        return true;
    }
    std::ungetc(c, stream);
    return c == 0x1A || c == '^';
}

bool ReadDataRecord(File& file, std::int32_t& status) {
    file.lastField = nullptr;
    file.recordInProgress = false;
    if (ReadRecordBody(file, status)) {
        status = kIso8211RecordStart;
        return true;
    }
    // A broken record leaves nothing behind that a later call could misread.
    file.fields.clear();
    file.reuseLeader = false;
    if (status != kIso8211EndOfFile) status = kIso8211Failure;
    return false;
}

}  // namespace iso8211

using iso8211::File;

int OpenIso8211File(const std::string& fileName, char mode, std::int32_t& interchangeLevel,
                    char& inlineCodeExtension, std::string& extendedCharSet, std::FILE*& stream) {
    if (mode != 'r' && mode != 'R') return 0;
    std::FILE* opened = plat::OpenRegularFileForReading(fileName);
    if (!opened) return 0;

    // Level, inline code extension and extended character set sit in the first 20
    // bytes of the leader.
    char head[20];
    std::int64_t size = -1;
    if (std::fread(head, 1, sizeof head, opened) == sizeof head &&
        std::fseek(opened, 0, SEEK_END) == 0)
        size = std::ftell(opened);
    if (size < 0 || head[5] < '1' || head[5] > '3' || std::fseek(opened, 0, SEEK_SET) != 0) {
        std::fclose(opened);
        return 0;
    }

    auto file = std::make_unique<File>();
    file->stream = opened;
    file->fileName = fileName;
    file->mode = 'r';
    file->fileSize = size;
    auto& files = iso8211::OpenFiles();
    files.insert(files.begin(), std::move(file));

    interchangeLevel = head[5] - '0';
    inlineCodeExtension = head[7];
    extendedCharSet.assign(head + 17, 3);
    stream = opened;
    return 1;
}

int ReadIso8211Ddr(std::FILE* stream, std::span<char> text, std::int32_t& status) {
    status = kIso8211Failure;
    File* file = iso8211::SelectFile(stream);
    if (!file) return 0;
    if (!file->ddrParsed && !iso8211::ParseDdr(*file)) {
        if (iso8211::AtEndOfFile(stream)) status = kIso8211EndOfFile;
        return 0;
    }
    file->recordInProgress = false;
    file->reuseLeader = false;
    file->fields.clear();
    file->lastField = nullptr;

    const std::size_t size = static_cast<std::size_t>(file->ddrLength);
    if (text.size() <= size || std::fseek(stream, 0, SEEK_SET) != 0 ||
        !iso8211::ReadExact(stream, text.data(), size))
        return 0;
    text[size] = '\0';
    status = iso8211::AtEndOfFile(stream) ? kIso8211EndOfFile : kIso8211RecordEnd;
    return 1;
}

int CloseIso8211File(std::FILE*& stream) {
    File* file = iso8211::SelectFile(stream);
    if (!file) return 0;
    std::fclose(file->stream);
    auto& files = iso8211::OpenFiles();
    files.erase(std::find_if(files.begin(), files.end(),
                             [file](const auto& f) { return f.get() == file; }));
    iso8211::current = nullptr;
    if (files.empty()) files.shrink_to_fit();
    stream = nullptr;
    return 1;
}

}  // namespace ravok
