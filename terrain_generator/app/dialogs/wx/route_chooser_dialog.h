// The route chooser's window: a drop-down list of the installation's routes with OK,
// Cancel and "Manual Select...". What it lists, reports and answers is the display-free
// chooser of route_chooser.h; this only shows it.
#pragma once

#include <string>

#include <wx/dialog.h>

#include "platform/wx/shown_at_once.h"
#include "terrain_generator/app/route/route_chooser.h"

class wxChoice;

namespace plat {
class Prompter;
}

namespace ravok {

class CRavok2App;

class CRouteChooserDlg : public plat::ShownAtOnce<wxDialog> {
public:
    // Opens the chooser at once (listing the routes and, when there are none, showing
    // the message before the window appears). `mstsPath` is where the manual pick starts.
    CRouteChooserDlg(wxWindow* parent, RouteChooserState& state, plat::Prompter& prompter,
                     std::string mstsPath);

    wxChoice* routeList() const { return list_; }

    // OK: the list's entry becomes the selected route.
    bool TransferDataFromWindow() override;

private:
    void OnManualSelect(wxCommandEvent& event);
    void OnCharHook(wxKeyEvent& event);

    RouteChooserState& state_;
    plat::Prompter& prompter_;
    std::string mstsPath_;
    wxChoice* list_ = nullptr;
};

// The program's chooser: a new CRouteChooserDlg for each question, shown modally.
class WxRouteChooser : public RouteChooser {
public:
    WxRouteChooser(CRavok2App& app, plat::Prompter& prompter, wxWindow* parent = nullptr)
        : app_(app), prompter_(prompter), parent_(parent) {}
    RouteChoice Choose(std::string_view caption, std::string_view searchPattern) override;

private:
    CRavok2App& app_;
    plat::Prompter& prompter_;
    wxWindow* parent_;
};

}  // namespace ravok
