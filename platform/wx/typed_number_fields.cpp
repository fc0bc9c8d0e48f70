// Refusing typed text that is no number in a dialog's number fields.
#include "platform/wx/typed_number_fields.h"

#include <string>

#include <wx/textctrl.h>

#include "platform/prompts.h"
#include "platform/text.h"

namespace plat {

bool FieldsHoldNumbers(std::initializer_list<wxTextCtrl*> fields, Prompter& prompter) {
    for (wxTextCtrl* field : fields) {
        if (!field) continue;
        const std::string text = field->GetValue().utf8_string();
        if (IsBlankText(text) || ParseTypedNumber(text)) continue;
        prompter.Message(NotANumberMessage(text), MessageButtons::Ok, MessageIcon::Warning);
        field->SetFocus();
        field->SelectAll();
        return false;
    }
    return true;
}

}  // namespace plat
