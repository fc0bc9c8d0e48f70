// The route chooser's window: an editable drop-down list of the installation's routes
// with OK and Cancel. What it lists and says is the display-free chooser of
// editor/app/document/route_chooser.h; this only shows it.
#pragma once

#include <wx/dialog.h>

#include "editor/app/document/route_chooser.h"
#include "platform/wx/shown_at_once.h"

class wxComboBox;

namespace plat {
class Prompter;
}

namespace tilvane {

class CDialog_Selectroute : public plat::ShownAtOnce<wxDialog> {
public:
    // The caller's search pattern, as "<mstsPath>/Routes/*"; opening lists it at once
    // (and says so before the window appears when the folder cannot be read).
    CDialog_Selectroute(wxWindow* parent, std::string searchPattern, plat::Prompter& prompter);

    wxComboBox* routeCombo() const { return routeCombo_; }
    // The edit field's text when the dialog ended with OK; empty before.
    const std::string& selectedRoute() const { return state_.selectedRoute; }
    const std::string& searchPattern() const { return state_.searchPattern; }

    bool TransferDataFromWindow() override;

private:
    RouteChooserState state_;
    wxComboBox* routeCombo_ = nullptr;
};

// The program's chooser: a new dialog for each question, shown modally.
class WxRouteChooser : public RouteChooser {
public:
    WxRouteChooser(plat::Prompter& prompter, wxWindow* parent = nullptr)
        : prompter_(prompter), parent_(parent) {}
    std::optional<std::string> Choose(std::string_view searchPattern) override;

private:
    plat::Prompter& prompter_;
    wxWindow* parent_;
};

}  // namespace tilvane
