// libFuzzer target over the MSTS text reader: any bytes as a file, walked by a short
// script of reader operations taken from the input, then token by token to the end.
// Sanitizers catch reads outside the text; the checks below catch a cursor or block
// stack that leaves the text, and a walk that stops making progress.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <iterator>
#include <string>

#include "msts/stf_text_reader.h"

namespace {

using namespace msts;

void Check(bool condition) {
    if (!condition) std::abort();
}

void CheckInvariants(const StfTextReader& r) {
    Check(r.cursor <= r.length());
    for (std::size_t entry : r.blockStack) Check(entry <= r.length());
}

const std::u16string_view kKeywords[] = {u"a",  u"tracknode", u"node", u"(",        u")",
                                         u"\"", u"k ( ",      u"x",    u"filename", u""};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    // First byte: how many script bytes follow (at most 63); the rest is the file.
    const std::size_t scriptLength = std::min<std::size_t>(data[0] & 63, size - 1);
    const std::uint8_t* script = data + 1;
    const std::uint8_t* file = script + scriptLength;
    const std::size_t fileSize = size - 1 - scriptLength;

    StfTextReader r;
    if (LoadStfTextFromMemory(file, fileSize, r) == 0) {
        Check(r.length() == 0);
        return 0;
    }
    Check(r.length() == fileSize / 2);

    for (std::size_t i = 0; i < scriptLength; ++i) {
        const std::uint8_t op = script[i];
        const std::u16string_view keyword = kKeywords[(op >> 3) % std::size(kKeywords)];
        const std::size_t before = r.cursor;
        switch (op & 7) {
        case 0:
            if (FindStfKeyword(keyword, r) == 0) Check(r.cursor == before);
            break;
        case 1:
            Check(ReadStfToken(r).size() <= r.length());
            break;
        case 2:
            Check(ReadStfTokenWide(r).size() <= r.length());
            break;
        case 3:
            SkipStfToken(r);
            break;
        case 4:
            if (LeaveStfBlock(r) == 0) Check(r.cursor == before);
            break;
        case 5:
            RewindStfBlock(r);
            break;
        case 6:
            CompareWidePrefix(keyword, r, r.cursor + (op >> 3));
            break;
        default:
            r.cursor = std::min<std::size_t>(r.cursor + (op >> 3), r.length());
            break;
        }
        CheckInvariants(r);
    }

    // Every step of a token walk moves forward, so the walk ends at the end of the text.
    while (r.cursor < r.length()) {
        const std::size_t before = r.cursor;
        ReadStfToken(r);
        if (r.cursor == before) SkipStfToken(r);
        Check(r.cursor > before);
        CheckInvariants(r);
    }
    FreeStfText(r);
    return 0;
}
