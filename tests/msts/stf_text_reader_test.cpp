/*
 * Tests the STF text reader: loading UTF-16LE text behind an FF FE mark from memory or disk,
 * lowering ASCII letters outside strings, and the cursor walks over it, which are keyword search
 * inside the current block, token reads and skips, and leaving and rewinding blocks. StfBytes and
 * Loaded build and load the input; most cases then check the cursor and blockStack after each
 * call, including that a failed call leaves both unchanged. The last test checks the reader's
 * walks against Reference, a unit-by-unit version of the same rules, over random texts, including
 * ScanStfBlock's one-pass list of matches.
 */
#include "msts/stf_text_reader.h"

#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/pipe_stand_in.h"
#include "support/temp_folder.h"

namespace msts {
namespace {

namespace fs = std::filesystem;

// The bytes of an MSTS Unicode file: FF FE, then the text as UTF-16LE.
std::vector<std::uint8_t> StfBytes(std::u16string_view text, bool withMark = true) {
    std::vector<std::uint8_t> bytes;
    if (withMark) bytes = {0xFF, 0xFE};
    // Each unit goes out low byte first: u'a' (0x0061) gives 61 00 and U+0141 gives 41 01.
    for (char16_t u : text) {
        bytes.push_back(std::uint8_t(u & 0xFF));
        bytes.push_back(std::uint8_t(u >> 8));
    }
    return bytes;
}

StfTextReader Loaded(std::u16string_view text) {
    StfTextReader r;
    const std::vector<std::uint8_t> bytes = StfBytes(text);
    // EXPECT rather than ASSERT, so the reader is still returned after a failed load and the
    // calling test goes on.
    EXPECT_EQ(LoadStfTextFromMemory(bytes.data(), bytes.size(), r), 1);
    return r;
}

TEST(StfTextReader, LowerCasesOutsideQuotesOnly) {
    StfTextReader r = Loaded(u"SIMISA@@@@@@@@@@JINX0t0t______\r\nRoute ( \"MyRoute\" X\u00C9 )");
    EXPECT_EQ(r.length(), r.text.size());
    // The mark stays in the text as U+FEFF at index 0, which is why length() counts it and the
    // lowered text starts one unit in.
    EXPECT_EQ(r.text.substr(0, 7), u"\uFEFFsimisa");
    EXPECT_EQ(FindStfKeyword(u"Route", r), 0);  // the text is lower case now
    // A failed search leaves the cursor where it was, here at 0.
    EXPECT_EQ(r.cursor, 0u);
    ASSERT_EQ(FindStfKeyword(u"route", r), 1);
    // The quoted name keeps its capitals because lowering stops at a quote that opens a string.
    EXPECT_EQ(ReadStfToken(r), "MyRoute");
    // Only ASCII letters are lowered, whatever the locale: E-acute stays.
    EXPECT_EQ(ReadStfTokenWide(r), u"x\u00C9");
}

TEST(StfTextReader, KeywordsMatchAsSubstrings) {
    StfTextReader r = Loaded(u"tracknode ( 1 )");
    // "node" matches the tail of "tracknode"; entering pushes one entry onto blockStack, and
    // leaving pops it and puts the cursor behind the final ")", which is the end of this text.
    ASSERT_EQ(FindStfKeyword(u"node", r), 1);
    EXPECT_EQ(ReadStfToken(r), "1");
    EXPECT_EQ(r.blockStack.size(), 1u);
    EXPECT_EQ(LeaveStfBlock(r), 1);
    EXPECT_TRUE(r.blockStack.empty());
    EXPECT_EQ(r.cursor, r.length());
}

TEST(StfTextReader, SearchStaysInsideTheCurrentBlock) {
    struct Case {
        const char* what;
        std::u16string text;
        std::u16string enter;  // keyword entered first, or empty
        std::u16string keyword;
        int found;
        std::string token;  // read after a successful find
    };
    // Worked cases: in "behind the block's end" the search inside a meets a's ")" before any k and
    // fails; in "a value, not a keyword" foo is followed by ")" rather than "(", so it does not
    // count; an empty keyword is never found.
    const Case cases[] = {
        {"only in a nested block", u"a ( b ( k ( 1 ) ) ) k ( 2 )", u"a", u"k", 0, ""},
        {"after the nested block", u"a ( b ( k ( 1 ) ) k ( 3 ) ) k ( 2 )", u"a", u"k", 1, "3"},
        {"behind the block's end", u"a ( x ( 1 ) ) k ( 2 )", u"a", u"k", 0, ""},
        {"at the top level", u"a ( k ( 1 ) ) k ( 2 )", u"", u"k", 1, ""},
        {"parenthesis in quotes", u"a ( \"x)y\" k ( 3 ) )", u"a", u"k", 1, "3"},
        {"opening in quotes", u"a ( \"(\" ) k ( 4 )", u"", u"k", 1, "4"},
        {"keyword inside quotes", u"a ( \"k ( 9 )\" )", u"a", u"k", 0, ""},
        {"a value, not a keyword", u"a ( 1 foo ) bar ( 2 )", u"a", u"foo", 0, ""},
        {"at the end, no block", u"x ( 1 ) last", u"", u"last", 0, ""},
        {"at the very end", u"x ( 1 ) las", u"", u"last", 0, ""},
        {"empty keyword", u"x ( 1 )", u"", u"", 0, ""},
    };
    for (const Case& c : cases) {
        StfTextReader r = Loaded(c.text);
        if (!c.enter.empty()) {
            ASSERT_EQ(FindStfKeyword(c.enter, r), 1) << c.what;
        }
        // The cursor here is where the search starts, and a successful find pushes exactly this
        // value, which RewindStfBlock later returns to.
        const std::size_t cursor = r.cursor;
        const std::size_t depth = r.blockStack.size();
        EXPECT_EQ(FindStfKeyword(c.keyword, r), c.found) << c.what;
        if (c.found) {
            EXPECT_EQ(r.blockStack.size(), depth + 1) << c.what;
            EXPECT_EQ(r.blockStack.back(), cursor) << c.what;
            if (!c.token.empty()) {
                EXPECT_EQ(ReadStfToken(r), c.token) << c.what;
            }
        } else {
            // A failed find must leave both the cursor and the stack depth unchanged.
            EXPECT_EQ(r.cursor, cursor) << c.what;
            EXPECT_EQ(r.blockStack.size(), depth) << c.what;
        }
    }
}

// Inch marks stand inside words in real files: only a quote where a token starts opens
// a string, so the records after such a comment are still found.
TEST(StfTextReader, QuoteMarksOpenStringsOnlyWhereATokenStarts) {
    struct Case {
        const char* what;
        std::u16string text;
        std::u16string keyword;           // searched from the start of the text
        std::vector<std::string> tokens;  // read after the find
    };
    // In "quote right after )" the quote follows ")", so it opens a string and hides k ( 2 ); in
    // "closing quote inside a word" the string closes at the next quote, wherever that quote
    // stands.
    const Case cases[] = {
        {"inch mark in a comment",
         u"comment ( 30\" pipe ) Shape ( 1 ) Shape2 ( 2 )",
         u"shape",
         {"1"}},
        {"two inch marks", u"comment ( 30\" to 36\" ) next ( A )", u"next", {"a"}},
        {"inch mark, then a later record",
         u"c ( 12\" ) x ( 1 ) y ( \"Kept Case\" )",
         u"y",
         {"Kept Case"}},
        {"quoted tokens as before", u"n ( \"A (b)\" \"\" c )", u"n", {"A (b)", "", "c"}},
        {"quote right after (", u"n (\"X ) y\" z )", u"n", {"X ) y", "z"}},
        {"quote right after )", u"a ( 1 )\"k ( 2 )\" k ( 3 )", u"k", {"3"}},
        {"quote inside a bare token", u"n ( ab\"cd e )", u"n", {"ab\"cd", "e"}},
        {"closing quote inside a word", u"n ( \"a b\"c ) m ( 4 )", u"m", {"4"}},
        {"quote after the mark", u"\"K ( 1 )\" k ( 5 )", u"k", {"5"}},
    };
    for (const Case& c : cases) {
        StfTextReader r = Loaded(c.text);
        ASSERT_EQ(FindStfKeyword(c.keyword, r), 1) << c.what;
        for (const std::string& token : c.tokens) EXPECT_EQ(ReadStfToken(r), token) << c.what;
    }

    // Lower-casing follows the same rule: the text after an inch mark is lowered.
    StfTextReader r = Loaded(u"C ( 30\" PIPE ) \"KEEP\"");
    // PIPE follows an inch mark, not an opening quote, so it is lowered; KEEP follows a space, so
    // its quotes open a string and it keeps its case.
    EXPECT_EQ(r.text, u"\uFEFFc ( 30\" pipe ) \"KEEP\"");
    // Leave and skip see the inch mark as a plain character too.
    StfTextReader leave = Loaded(u"c ( 30\" ) d ( 6 )");
    ASSERT_EQ(FindStfKeyword(u"c", leave), 1);
    ASSERT_EQ(LeaveStfBlock(leave), 1);
    ASSERT_EQ(FindStfKeyword(u"d", leave), 1);
    EXPECT_EQ(ReadStfToken(leave), "6");
    StfTextReader skip = Loaded(u"c ( 30\" ) 7");
    ASSERT_EQ(FindStfKeyword(u"c", skip), 1);
    EXPECT_EQ(SkipStfToken(skip), 1);
    EXPECT_EQ(ReadStfToken(skip), "7");
}

TEST(StfTextReader, ReadsBareAndQuotedTokens) {
    // Trace: after "n (", the quoted token keeps its parentheses, "12" stops at ")", and two reads
    // at that ")" return "" without moving, so the test steps over it by hand.
    StfTextReader r = Loaded(u"n ( \"Big (Name)\"  12)\t-3.5\r\n\"\" end\u0141 \"open");
    ASSERT_EQ(FindStfKeyword(u"n", r), 1);
    EXPECT_EQ(ReadStfToken(r), "Big (Name)");
    EXPECT_EQ(ReadStfToken(r), "12");
    EXPECT_EQ(r.text[r.cursor], u')');  // a ")" ends the token and is not consumed
    EXPECT_EQ(ReadStfToken(r), "");
    EXPECT_EQ(ReadStfToken(r), "");
    EXPECT_EQ(r.text[r.cursor], u')');
    r.cursor += 1;
    EXPECT_EQ(ReadStfToken(r), "-3.5");
    EXPECT_EQ(ReadStfToken(r), "");  // an empty quoted token
    {
        // The narrow read is done on a copy so the wide read below starts from the same cursor.
        StfTextReader copy = r;
        // U+0141 keeps its low byte, 0x41; the wide read keeps the unit.
        EXPECT_EQ(ReadStfToken(copy), "endA");
    }
    EXPECT_EQ(ReadStfTokenWide(r), u"end\u0141");
    // The unclosed quote's token runs to the end of the text and leaves the cursor at length(); a
    // further read there returns "" and stays put.
    EXPECT_EQ(ReadStfToken(r), "open");  // an unclosed quote runs to the end
    EXPECT_EQ(r.cursor, r.length());
    EXPECT_EQ(ReadStfToken(r), "");
    EXPECT_EQ(r.cursor, r.length());
    r.cursor = r.length() + 10;  // a cursor past the end reads nothing
    EXPECT_EQ(ReadStfToken(r), "");
    EXPECT_EQ(ReadStfTokenWide(r), u"");
}

TEST(StfTextReader, SkipsTokensAndBlockEnds) {
    // SkipStfToken returns 1 even at the end of the text, where it stays put, so its result does
    // not tell whether anything was skipped.
    StfTextReader r = Loaded(u"sectioncurve ( 1 ) 42 ( \"a)b\" 7 ) 8");
    ASSERT_EQ(FindStfKeyword(u"sectioncurve", r), 1);
    EXPECT_EQ(ReadStfToken(r), "1");
    EXPECT_EQ(SkipStfToken(r), 1);  // the closing parenthesis
    EXPECT_EQ(ReadStfToken(r), "42");
    r.cursor += 2;                  // past " ("
    EXPECT_EQ(SkipStfToken(r), 1);  // a quoted token, parenthesis and all
    EXPECT_EQ(SkipStfToken(r), 1);  // a bare value and the block's end
    EXPECT_EQ(ReadStfToken(r), "8");
    EXPECT_EQ(SkipStfToken(r), 1);  // at the end: stays there
    EXPECT_EQ(r.cursor, r.length());

    // Skipping from an unclosed quote at index 2 runs to the end of the text.
    StfTextReader open = Loaded(u"x \"never closed");
    open.cursor = 2;
    EXPECT_EQ(SkipStfToken(open), 1);
    EXPECT_EQ(open.cursor, open.length());
}

TEST(StfTextReader, LeaveSkipsNestedAndQuotedParentheses) {
    // The nested b block, the quoted ")" and the empty "( )" are all passed over, so the leave
    // lands behind a's own ")" and pops its entry.
    StfTextReader r = Loaded(u"a ( b ( 1 ) \")\" ( ) ) c ( 5 )");
    ASSERT_EQ(FindStfKeyword(u"a", r), 1);
    EXPECT_EQ(LeaveStfBlock(r), 1);
    EXPECT_TRUE(r.blockStack.empty());
    ASSERT_EQ(FindStfKeyword(u"c", r), 1);
    EXPECT_EQ(ReadStfToken(r), "5");
    EXPECT_EQ(LeaveStfBlock(r), 1);
    const std::size_t end = r.cursor;
    // With the stack empty there is no block to end: the result is 0 and the cursor stays.
    EXPECT_EQ(LeaveStfBlock(r), 0);  // no block left to end
    EXPECT_EQ(r.cursor, end);

    StfTextReader unclosed = Loaded(u"a ( b ( 1 )");
    ASSERT_EQ(FindStfKeyword(u"a", unclosed), 1);
    const std::size_t inside = unclosed.cursor;
    // When no ")" closes the block, the leave fails and the cursor and stack stay as they were.
    EXPECT_EQ(LeaveStfBlock(unclosed), 0);
    EXPECT_EQ(unclosed.cursor, inside);
    EXPECT_EQ(unclosed.blockStack.size(), 1u);
}

TEST(StfTextReader, RewindSearchesTheSameBlockAgain) {
    StfTextReader r = Loaded(u"shape ( numpaths ( 2 ) filename ( a.s ) ) other ( 1 )");
    ASSERT_EQ(FindStfKeyword(u"shape", r), 1);
    ASSERT_EQ(FindStfKeyword(u"filename", r), 1);
    EXPECT_EQ(ReadStfToken(r), "a.s");
    // Rewinding returns to where the filename search started, just inside shape, so a keyword
    // standing before filename can be found again.
    RewindStfBlock(r);
    ASSERT_EQ(FindStfKeyword(u"numpaths", r), 1);  // stands before filename
    EXPECT_EQ(ReadStfToken(r), "2");

    StfTextReader top = Loaded(u"k ( 1 ) k ( 2 )");
    // Index 8 is the second k; with nothing entered the rewind target is the start of the text.
    top.cursor = 8;
    RewindStfBlock(top);  // nothing entered: back to the start of the text
    EXPECT_EQ(top.cursor, 0u);
}

TEST(StfTextReader, CompareWidePrefixStaysInsideTheText) {
    StfTextReader r = Loaded(u"abc");
    // Positions count the mark at index 0, so 1 is 'a' and 3 is 'c'; a keyword that would run past
    // the end, or a start at or beyond length(), gives 0.
    EXPECT_EQ(CompareWidePrefix(u"abc", r, 1), 1);
    EXPECT_EQ(CompareWidePrefix(u"ab", r, 1), 1);
    EXPECT_EQ(CompareWidePrefix(u"abcd", r, 1), 0);  // runs past the end
    EXPECT_EQ(CompareWidePrefix(u"c", r, 3), 1);
    EXPECT_EQ(CompareWidePrefix(u"c", r, 4), 0);
    EXPECT_EQ(CompareWidePrefix(u"c", r, 1000), 0);
}

TEST(StfTextReader, RefusesFilesWithoutTheLittleEndianMark) {
    struct Case {
        const char* what;
        std::vector<std::uint8_t> bytes;
        int loaded;
        std::size_t length;
    };
    const std::vector<std::uint8_t> plain = StfBytes(u"a ( 1 )");
    std::vector<std::uint8_t> odd = plain;
    odd.push_back('x');
    // "the mark only" loads one unit, the mark itself; "odd trailing byte" drops the lone last
    // byte, leaving the mark plus seven units, 8.
    const Case cases[] = {
        {"empty", {}, 0, 0},
        {"one byte", {0xFF}, 0, 0},
        {"the mark only", {0xFF, 0xFE}, 1, 1},
        {"big-endian mark", {0xFE, 0xFF, 0x00, 'a'}, 0, 0},
        {"no mark", StfBytes(u"a ( 1 )", false), 0, 0},
        {"UTF-8 mark", {0xEF, 0xBB, 0xBF, 'a'}, 0, 0},
        {"plain", plain, 1, 8},
        {"odd trailing byte", odd, 1, 8},
    };
    for (const Case& c : cases) {
        // Starting from a loaded reader with its cursor at 3 shows that every load, failed or not,
        // clears the old text, cursor and stack.
        StfTextReader r = Loaded(u"left over");
        r.cursor = 3;
        EXPECT_EQ(LoadStfTextFromMemory(c.bytes.data(), c.bytes.size(), r), c.loaded) << c.what;
        EXPECT_EQ(r.length(), c.length) << c.what;
        EXPECT_EQ(r.cursor, 0u) << c.what;
        EXPECT_TRUE(r.blockStack.empty()) << c.what;
    }
}

TEST(StfTextReader, EmptyReaderAnswersWithoutReading) {
    StfTextReader r;
    EXPECT_EQ(FindStfKeyword(u"a", r), 0);
    EXPECT_EQ(ReadStfToken(r), "");
    // Skip answers 1 even with no text, and freeing a reader that holds nothing succeeds.
    EXPECT_EQ(SkipStfToken(r), 1);
    EXPECT_EQ(LeaveStfBlock(r), 0);
    RewindStfBlock(r);
    EXPECT_EQ(r.cursor, 0u);
    EXPECT_EQ(FreeStfText(r), 1);
}

class StfTextFileTest : public ::testing::Test {
protected:
    fs::path Write(const char* name, const std::vector<std::uint8_t>& bytes) {
        const fs::path p = dir_ / name;
        // The temporary stream is closed at the end of the statement, so the file is complete
        // before any load reads it.
        std::ofstream(p, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        return p;
    }
    const test_support::TempFolder folder_{"tilvane-stf"};
    const fs::path dir_ = folder_.path();
};

TEST_F(StfTextFileTest, LoadsFromDiskAndFrees) {
    struct Case {
        const char* what;
        fs::path path;
        int loaded;
    };
    // A missing path and a folder are refused like empty or wrongly marked files, with 0 and an
    // empty text.
    const Case cases[] = {
        {"a route file", Write("route.trk", StfBytes(u"Tr_RouteFile ( FileName ( Demo ) )")), 1},
        {"empty", Write("empty.trk", {}), 0},
        {"one byte", Write("one.trk", {0xFF}), 0},
        {"big-endian", Write("be.trk", {0xFE, 0xFF, 0, 'a'}), 0},
        {"missing", dir_ / "missing.trk", 0},
        {"a folder", dir_, 0},
    };
    for (const Case& c : cases) {
        StfTextReader r;
        EXPECT_EQ(LoadStfText(c.path, r), c.loaded) << c.what;
        if (!c.loaded) {
            EXPECT_EQ(r.length(), 0u) << c.what;
        }
    }

    StfTextReader r;
    ASSERT_EQ(LoadStfText(dir_ / "route.trk", r), 1);
    ASSERT_EQ(FindStfKeyword(u"tr_routefile", r), 1);
    ASSERT_EQ(FindStfKeyword(u"filename", r), 1);
    // Demo is not quoted, so it was lowered on load.
    EXPECT_EQ(ReadStfToken(r), "demo");
    // Freeing empties the text and resets the cursor and the stack, so the reader starts over as
    // if new.
    EXPECT_EQ(FreeStfText(r), 1);
    EXPECT_EQ(r.length(), 0u);
    EXPECT_EQ(r.cursor, 0u);
    EXPECT_TRUE(r.blockStack.empty());
}

// A pipe named like a route file is refused at once (it would otherwise hold the program
// until something wrote to it), and a file far larger than any MSTS text file is refused
// before it is read, with a message naming it.
TEST_F(StfTextFileTest, RefusesPipesAndOversizedFilesAtOnce) {
    const fs::path pipe = dir_ / "Demo.tdb";
    ASSERT_TRUE(test_support::MakePipeAt(pipe));
    StfTextReader r;
    EXPECT_TRUE(
        test_support::ReturnsWithoutWaitingOn(pipe, [&] { EXPECT_EQ(LoadStfText(pipe, r), 0); }));
    // A refused pipe leaves loadProblem empty, unlike the oversized file below.
    EXPECT_EQ(r.loadProblem, "");

    const fs::path large = Write("tsection.dat", StfBytes(u"TrackSections ( 1 )"));
    // Two bytes past the limit, one unit over it, so the size alone decides the refusal.
    fs::resize_file(large, kMaxStfTextBytes + 2);
    EXPECT_EQ(LoadStfText(large, r), 0);
    EXPECT_EQ(r.loadProblem,
              large.string() +
                  " is larger than 64 MB, more than any MSTS text file holds, and was not read.");
    EXPECT_EQ(r.length(), 0u);
}

// The reader's walks, written out unit by unit from the rules above, as the reference
// for the reader's own, which look at eight units at a time.
struct Reference {
    const std::u16string& t;
    bool Opens(std::size_t i) const {
        if (t[i] != u'"') return false;
        if (i == 0) return true;
        const char16_t b = t[i - 1];
        return b == u' ' || b == u'\t' || b == u'\r' || b == u'\n' || b == u'(' || b == u')' ||
               b == 0xFEFF;
    }
    // Lower case outside strings.
    std::u16string Lowered() const {
        std::u16string out = t;
        bool quoted = false;
        // Inside a string only a quote matters, and it closes the string; outside, A to Z move up
        // by 32, so 'K' (0x4B) becomes 'k' (0x6B).
        for (std::size_t i = 0; i < out.size(); ++i) {
            if (quoted) {
                if (out[i] == u'"') quoted = false;
                continue;
            }
            if (Opens(i)) {
                quoted = true;
                continue;
            }
            if (out[i] >= u'A' && out[i] <= u'Z') out[i] = char16_t(out[i] + 32);
        }
        return out;
    }
    // Where FindStfKeyword enters (the unit behind the "("), or npos.
    std::size_t Find(std::size_t from, std::u16string_view kw) const {
        // depth counts the parentheses opened since from; a ")" at depth 0 ends the current block
        // and the search fails.
        int depth = 0;
        for (std::size_t i = from; i < t.size(); ++i) {
            const char16_t c = t[i];
            if (c == u'"') {
                if (!Opens(i)) continue;
                const std::size_t close = t.find(u'"', i + 1);
                if (close == std::u16string::npos) return std::u16string::npos;
                i = close;
            } else if (c == u'(') {
                ++depth;
            } else if (c == u')') {
                if (--depth < 0) return std::u16string::npos;
            } else if (depth == 0 && t.compare(i, kw.size(), kw) == 0) {
                for (std::size_t j = i; j < t.size(); ++j) {
                    if (t[j] == u'"' && Opens(j)) {
                        j = t.find(u'"', j + 1);
                        if (j == std::u16string::npos) return std::u16string::npos;
                    } else if (t[j] == u'(') {
                        // The first match decides: its "(" gives the entry point, and a ")" or an
                        // unclosed string before it ends the whole search.
                        return j + 1;
                    } else if (t[j] == u')') {
                        return std::u16string::npos;
                    }
                }
                return std::u16string::npos;
            }
        }
        return std::u16string::npos;
    }
    // Behind the ")" that ends the block, or npos.
    std::size_t Leave(std::size_t from) const {
        int depth = 0;
        for (std::size_t i = from; i < t.size(); ++i) {
            const char16_t c = t[i];
            if (c == u'"') {
                if (!Opens(i)) continue;
                const std::size_t close = t.find(u'"', i + 1);
                if (close == std::u16string::npos) return std::u16string::npos;
                i = close;
            } else if (c == u'(') {
                ++depth;
            } else if (c == u')' && --depth < 0) {
                // The ")" that takes depth below zero ends the block; the result is the unit
                // behind it.
                return i + 1;
            }
        }
        return std::u16string::npos;
    }
};

// Random texts of brackets, quotes, white space and keyword pieces, long enough to cross
// several eight-unit steps: every walk from every start agrees with the reference.
TEST(StfTextReader, WalksAgreeWithAUnitByUnitReference) {
    // Split quotes, brackets glued to letters and repeated or partial keywords make overlapping
    // matches and strings that open mid-text.
    const std::u16string pieces[] = {u"(", u")", u"\"", u" ",  u"\r\n", u"key",    u"KEY", u"ke",
                                     u"k", u"y", u"x",  u"a(", u"\"b",  u"keykey", u"ab"};
    const std::u16string_view keywords[] = {u"key", u"k", u"ey", u"keyk"};
    for (unsigned seed = 1; seed <= 300; ++seed) {
        std::mt19937 random(seed);
        // The reference text starts with the mark, while Loaded adds FF FE itself, so the reader
        // gets the text without its first unit.
        std::u16string text = u"\uFEFF";
        // Up to 39 pieces per seed, from 300 seeds.
        const int count = int(random() % 40);
        for (int i = 0; i < count; ++i) text += pieces[random() % std::size(pieces)];
        StfTextReader r = Loaded(text.substr(1));
        const Reference raw{text};
        ASSERT_EQ(r.text, raw.Lowered()) << "seed " << seed;
        // The second reference runs over the lowered text, because the reader searches that text.
        const Reference ref{r.text};
        std::vector<StfMatch> matches;
        // from reaches r.text.size(), so searches starting at the very end are checked too.
        for (std::size_t from = 0; from <= r.text.size(); ++from) {
            for (const std::u16string_view kw : keywords) {
                r.cursor = from;
                // Clearing the stack makes each find start at the top level.
                r.blockStack.clear();
                const std::size_t want = ref.Find(from, kw);
                const int found = FindStfKeyword(kw, r);
                ASSERT_EQ(found, want != std::u16string::npos ? 1 : 0)
                    << "seed " << seed << " from " << from;
                ASSERT_EQ(r.cursor, found ? want : from) << "seed " << seed << " from " << from;
            }
            r.cursor = from;
            // A one-entry stack gives LeaveStfBlock a block to end.
            r.blockStack = {7};
            const std::size_t left = ref.Leave(from);
            ASSERT_EQ(LeaveStfBlock(r), left != std::u16string::npos ? 1 : 0) << "seed " << seed;
            ASSERT_EQ(r.cursor, left != std::u16string::npos ? left : from) << "seed " << seed;
            // One walk lists where each keyword's search from here would stop.
            r.cursor = from;
            // The scan leaves the cursor at from and returns the index of the block's ")", one
            // less than the leave target, or the text's length when the block never closes.
            const std::size_t end = ScanStfBlock(keywords, r, matches);
            ASSERT_EQ(r.cursor, from);
            ASSERT_EQ(end, left != std::u16string::npos ? left - 1 : r.text.size())
                << "seed " << seed << " from " << from;
            // For each keyword, a reference search from the first listed position must stop where
            // a search from from stops, so a keyword with no listed position must have no match at
            // all.
            for (std::size_t k = 0; k < std::size(keywords); ++k) {
                std::size_t first = std::u16string::npos;
                for (const StfMatch& m : matches)
                    if (m.keyword == k) {
                        first = m.position;
                        break;
                    }
                const std::size_t want = ref.Find(from, keywords[k]);
                const std::size_t viaList = first == std::u16string::npos
                                                ? std::u16string::npos
                                                : ref.Find(first, keywords[k]);
                ASSERT_EQ(viaList, want) << "seed " << seed << " from " << from << " keyword " << k;
            }
        }
    }
}

}  // namespace
}  // namespace msts
