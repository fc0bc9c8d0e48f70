// The About box: the program's picture, name and version, two lines about it and a link
// to a page about the simulator it serves. One showing per object; the link starts
// unvisited each time.
#pragma once

#include <wx/dialog.h>

#include "platform/wx/shown_at_once.h"

namespace plat {
class Prompter;
}

namespace tilvane {

class CHyperlinkCtrl;
class LinkOpener;

class CTilvaneAboutDlg : public plat::ShownAtOnce<wxDialog> {
public:
    // `opener` and `prompter` go to the link (null: the desktop's opener, wx's boxes).
    explicit CTilvaneAboutDlg(wxWindow* parent, LinkOpener* opener = nullptr,
                              plat::Prompter* prompter = nullptr);

    CHyperlinkCtrl* link() const { return link_; }

private:
    CHyperlinkCtrl* link_ = nullptr;
};

}  // namespace tilvane
