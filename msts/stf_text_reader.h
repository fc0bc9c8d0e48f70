// Reader of MSTS Unicode text files (tsection.dat, .trk, .tdb, .rdb, .mkr, ...).
//
// Such a file is UTF-16LE starting with the byte-order mark, a tree of keywords each
// followed by a parenthesised block of values and further keywords. The reader loads
// it whole, lower-cases it outside double quotes (ASCII A-Z only, whatever the locale),
// and offers a cursor that finds a keyword in the current block, reads or skips single
// tokens and leaves a block. Callers walk a file by keywords in the order they expect;
// nothing builds a tree.
//
// A double quote opens a quoted string only where a token can start (after white space,
// a parenthesis or the byte-order mark); inside a word it is an ordinary character, as
// in the inch marks of "30\" pipe". The next double quote closes a string wherever it
// stands. Parentheses inside a string do not count and its text keeps its case.
//
// Keywords match as substrings at any position of the current block's own level, so
// searching "node" finds "tracknode": stored files and their readers rely on this.
//
// Every scan is bounded by the text's length, so a truncated or hostile file ends a
// search instead of running past the text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace msts {

struct StfTextReader {
    // The file's code units, the byte-order mark at index 0 included.
    std::u16string text;
    // Index of the next code unit to look at.
    std::size_t cursor = 0;
    // Search starts of the entered blocks, innermost last.
    std::vector<std::size_t> blockStack;
    // Why the last load refused a file that is there, naming it, for the caller to show;
    // empty after a successful load and when the file is simply missing.
    std::string loadProblem;

    std::size_t length() const { return text.size(); }
};

// All int results are 1 for success and 0 for failure.

// The largest file the reader takes. A real global tsection.dat, the largest MSTS text
// file, is 2-3 MB; anything far beyond that is not one, and reading it whole would cost
// its size in memory and time for nothing.
inline constexpr std::uintmax_t kMaxStfTextBytes = std::uintmax_t(64) << 20;

// 0 when the file cannot be read, is not a regular file (a pipe is refused at once, never
// waited on), is larger than kMaxStfTextBytes, is shorter than the byte-order mark, or
// does not start with U+FEFF in little-endian order. An odd trailing byte is ignored.
int LoadStfText(const std::filesystem::path& fileName, StfTextReader& reader);
// The same on bytes already in memory.
int LoadStfTextFromMemory(const std::uint8_t* bytes, std::size_t size, StfTextReader& reader);

// Finds the keyword (lower case, as the text is) in the current block and enters the
// block that follows it. 0, with the cursor unchanged, when the keyword is absent from
// the current block, or when the match is not followed by a "(" before the current
// block ends (a value that happens to contain the keyword).
int FindStfKeyword(std::u16string_view keyword, StfTextReader& reader);

// Where a keyword matches in a block, as FindStfKeyword meets it.
struct StfMatch {
    std::size_t position = 0;  // where the keyword starts
    std::size_t keyword = 0;   // its index in the list searched for
};

// Walks the current block once, from the cursor to the ")" that ends it, and lists in
// text order every place at the block's own level where one of the keywords matches,
// and, with the index keywords.size(), every ")" that closes a block inside it at that
// level (into `matches`, emptied first). FindStfKeyword from the cursor, or from behind
// one of those ")", stops at the first of the keyword's places after where it starts;
// setting the cursor there and calling it enters the same block at once. This is for
// readers that look for several optional fields of each of thousands of records: one
// walk instead of one per field. Answers the index of the ")", or the text's length
// when the block never closes (the matches then run to where the walk had to stop). The
// reader is left as it was.
std::size_t ScanStfBlock(std::span<const std::u16string_view> keywords, const StfTextReader& reader,
                         std::vector<StfMatch>& matches);

// Reads the next token: a quoted token is the text between the quotes; a bare token
// runs up to white space or ")" (which is not consumed, so reading again at ")" gives
// an empty token). ReadStfToken keeps the low byte of every code unit, as stored names
// are compared that way; ReadStfTokenWide keeps the code units, for text that is
// written back or turned into a path.
std::string ReadStfToken(StfTextReader& reader);
std::u16string ReadStfTokenWide(StfTextReader& reader);

// Skips the next token. A bare value is skipped together with the ")" that follows,
// so in a single-value block this skips the value and the block's end.
int SkipStfToken(StfTextReader& reader);

// Moves behind the ")" that ends the current block and pops the block stack. 0, with
// the cursor unchanged, when the text ends first.
int LeaveStfBlock(StfTextReader& reader);

// Back to the search start of the innermost entered block, without popping, so the
// same block can be searched again for another keyword. With no block entered this is
// the start of the text.
void RewindStfBlock(StfTextReader& reader);

// 1 when the text at position begins with the keyword.
int CompareWidePrefix(std::u16string_view keyword, const StfTextReader& reader,
                      std::size_t position);

// Where `needle` first begins in `units` (raw code units, not lower-cased, compared
// exactly) outside every quoted string, by the quote rule above; npos when nowhere. A
// record that is patched in place is found by it, never a description that mentions it.
std::size_t FindOutsideQuotes(std::u16string_view units, std::u16string_view needle);

// Frees the text and the block stack; 1.
int FreeStfText(StfTextReader& reader);

}  // namespace msts
