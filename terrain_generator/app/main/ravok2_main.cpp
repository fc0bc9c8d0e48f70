#include <wx/wx.h>

class App : public wxApp {
public:
    bool OnInit() override {
        auto* frame = new wxFrame(nullptr, wxID_ANY, "RAVOK");
        frame->Show();
        return true;
    }
};

wxIMPLEMENT_APP(App);
