/*
 * Reads number tokens and measures block extents for an MSTS text reader. StfBlockUnitsLeft finds
 * the block's end by actually leaving the block, then restores the reader's cursor and block
 * stack, so it can be called in the middle of a read.
 */
#include "editor/track/sections/stf_numbers.h"

#include <cmath>

#include "platform/text.h"

namespace tilvane {

int ParseStfInt(std::string_view token) {
    return plat::AtoI(token);
}

double ParseStfReal(std::string_view token) {
    // An infinity would make every point of a piece infinite; read it as no number.
    const double value = plat::AtoF(token);
    return std::isfinite(value) ? value : 0.0;
}

int ReadStfInt(msts::StfTextReader& reader) {
    return ParseStfInt(ReadStfToken(reader));
}

double ReadStfReal(msts::StfTextReader& reader) {
    return ParseStfReal(ReadStfToken(reader));
}

bool AtStfBlockEnd(const msts::StfTextReader& reader) {
    const std::u16string& t = reader.text;
    std::size_t i = reader.cursor;
    while (i < t.size() && (t[i] == u' ' || t[i] == u'\t' || t[i] == u'\r' || t[i] == u'\n')) ++i;
    return i >= t.size() || t[i] == u')';
}

std::size_t StfBlockUnitsLeft(msts::StfTextReader& reader) {
    const std::size_t cursor = reader.cursor;
    const bool entered = !reader.blockStack.empty();
    const std::size_t top = entered ? reader.blockStack.back() : 0;
    std::size_t end = reader.text.size();
    // Leaving the block puts the cursor just past its ")", so the end is one unit before it. The
    // block entry that leaving removed is pushed back.
    if (LeaveStfBlock(reader)) {
        end = reader.cursor - 1;
        if (entered) reader.blockStack.push_back(top);
    }
    reader.cursor = cursor;
    // With the cursor already on the ")", end equals the cursor and the result is 0.
    return end > cursor ? end - cursor : 0;
}

}  // namespace tilvane
