// Number tokens of MSTS text files. Files always write "." for decimals, so parsing is
// independent of the C library's locale (a GTK program may run with LC_NUMERIC set to
// a comma-decimal locale). As atoi and atof do, the longest number at the start of a
// token is taken and a token that is not a number reads as 0.
#pragma once

#include <cstddef>
#include <string_view>

#include "msts/stf_text_reader.h"

namespace tilvane {

// Integers: an optional sign and decimal digits; "12.7" is 12; clamped to the int range.
int ParseStfInt(std::string_view token);
// Reals: the decimal forms of strtod in the C locale; infinities and NaN read as 0.
double ParseStfReal(std::string_view token);

int ReadStfInt(msts::StfTextReader& reader);
double ReadStfReal(msts::StfTextReader& reader);

// True when the next token would be the ")" of the current block or the text ends, so
// a reader can stop taking values where a block really ends whatever its counts say.
bool AtStfBlockEnd(const msts::StfTextReader& reader);

// The number of code units from the cursor to the ")" that ends the current block (to
// the end of the text when it has none); the reader itself is left as it was. A block
// of n units cannot hold more than n / 2 + 1 tokens, which bounds counts read from it.
std::size_t StfBlockUnitsLeft(msts::StfTextReader& reader);

}  // namespace tilvane
