// Prompter on wx's own dialogs: wxMessageDialog, wxFileDialog and wxColourDialog.
#pragma once

#include "platform/prompts.h"

class wxWindow;

namespace plat {

class WxPrompter : public Prompter {
public:
    // The dialogs are owned by `parent`; null means the application's top window, or
    // while a progress window is up, that window.
    explicit WxPrompter(wxWindow* parent = nullptr) : parent_(parent) {}
    void SetParent(wxWindow* parent) { parent_ = parent; }

    Answer ShowMessage(std::string_view text, MessageButtons buttons, MessageIcon icon,
                       std::string_view caption) override;
    std::optional<std::vector<std::string>> OpenFiles(const OpenFileRequest& request) override;
    std::optional<std::string> SaveFile(const SaveFileRequest& request) override;
    std::optional<Colour> ChooseColour(Colour initial) override;
    std::optional<Colour> ChooseColourWithCustom(Colour initial,
                                                 const CustomColours& custom) override;

private:
    wxWindow* Parent() const;
    wxWindow* parent_;
};

// The wx wildcard for a filter list, each pattern in both letter cases because GTK's
// filters match case-sensitively.
std::string WxWildcard(const std::vector<FileFilter>& filters);

}  // namespace plat
