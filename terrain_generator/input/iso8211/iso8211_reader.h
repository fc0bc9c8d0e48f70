// Reader of ISO 8211 data descriptive files, the container of SDTS transfer modules.
//
// A flat set of free functions over the open files, each selected by its stream; every
// call answers 1 or 0 and shows nothing, so the caller words its own message. Calling
// order: open, read the DDR, read subfields (checking each) until status 4, close.
//
// Every size in a file is checked before it is used: records against the file, fields
// against their record, values against their field and every caller buffer against its
// span. Not reentrant: one current-file selection and one field buffer are shared.
#pragma once

#include <cstdint>
#include <cstdio>
#include <span>
#include <string>

namespace ravok {

inline constexpr unsigned char kIso8211FieldTerminator = 0x1E;
inline constexpr unsigned char kIso8211UnitTerminator = 0x1F;
// No field of a data record may be longer than this.
inline constexpr std::size_t kIso8211FieldBufferSize = 128000;

// Status codes of ReadIso8211Ddr and ReadIso8211Subfield.
enum Iso8211Status : std::int32_t {
    kIso8211Failure = 0,
    kIso8211InField = 1,
    kIso8211RecordStart = 2,
    kIso8211RecordEnd = 3,
    kIso8211EndOfFile = 4,
    kIso8211FieldEnd = 5,
    kIso8211FieldStart = 6,
};

// Opens the file for reading ('r' or 'R') and reads the start of its DDR leader.
// extendedCharSet receives the 3 characters of the extended character set indicator.
int OpenIso8211File(const std::string& fileName, char mode, std::int32_t& interchangeLevel,
                    char& inlineCodeExtension, std::string& extendedCharSet, std::FILE*& stream);

// Parses the DDR once, then copies the whole DDR record into text as a NUL-terminated
// text (0 when it does not fit). Status 4 when the file holds nothing after its DDR,
// else 3; on failure 4 at the end of the file, else 0.
int ReadIso8211Ddr(std::FILE* stream, std::span<char> text, std::int32_t& status);

// Closes the stream, frees everything kept for it and sets stream to null.
int CloseIso8211File(std::FILE*& stream);

// The next subfield value of the file, reading the next data record when the current one
// is used up. value receives the value and a NUL; length is the string length of a
// character value or the byte count of a binary one. Fails (status 0) when tag or value
// cannot hold what they must receive.
int ReadIso8211Subfield(std::FILE* stream, std::span<char> tag, char& leaderIdentifier,
                        std::span<char> value, std::int32_t& length, std::int32_t& status);

// Label and format of the subfield last returned, e.g. "ROWI" and "I(6)", "!X" and "R",
// "ELEVATION" and "B(16)". Fails when the DDR describes no field with this tag.
int CheckIso8211Subfield(std::FILE* stream, const std::string& tag, std::span<char> label,
                         std::span<char> format);

// 0 when the host stores the least significant byte first, 1 most significant first,
// 2 otherwise.
int GetHostByteOrder(std::int32_t& order);

// The first 4 bytes (reversed when swap is not 0) read as a host-order int32. 0 when
// fewer than 4 bytes are given.
int DecodeIso8211Binary(std::span<const unsigned char> bytes, std::int32_t& value,
                        std::int32_t swap);

}  // namespace ravok
