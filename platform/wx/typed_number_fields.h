// The check a dialog makes before it takes the numbers typed into its text fields: text
// that is no number (in the point's or the user's decimal comma's spelling) is refused
// with a message, instead of being read as far as it looks like one.
#pragma once

#include <initializer_list>

class wxTextCtrl;

namespace plat {

class Prompter;

// True when every field holds a number or nothing. Otherwise, at the first field that
// holds text that is no number, the user is told so through `prompter`, the field gets
// the focus with its text selected, and the answer is false: a dialog's
// TransferDataFromWindow answers it, so OK leaves the dialog open for a correction.
bool FieldsHoldNumbers(std::initializer_list<wxTextCtrl*> fields, Prompter& prompter);

}  // namespace plat
