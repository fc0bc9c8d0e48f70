#include "platform/wx/wx_prompter.h"

#include <wx/app.h>
#include <wx/colordlg.h>
#include <wx/filedlg.h>
#include <wx/filename.h>
#include <wx/msgdlg.h>

#include "platform/wx/wx_progress_dialog.h"

namespace plat {

namespace {

wxString FromUtf8(std::string_view s) {
    return wxString::FromUTF8(s.data(), s.size());
}
std::string ToUtf8(const wxString& s) {
    const wxScopedCharBuffer b = s.utf8_str();
    return std::string(b.data(), b.length());
}

}  // namespace

std::string WxWildcard(const std::vector<FileFilter>& filters) {
    std::string out;
    for (const FileFilter& f : filters) {
        if (!out.empty()) out += '|';
        out += f.label + '|' + BothCasePatterns(f.patterns);
    }
    return out.empty() ? std::string("*") : out;
}

wxWindow* WxPrompter::Parent() const {
    if (parent_) return parent_;
    // A question asked during a long command is the command's: it goes over the
    // command's progress window (a window manager raises that window above its siblings
    // when it is clicked, and would bury the question under it), and only once the keys
    // typed since the command's last pump are gone and no answering key is held down, so
    // that none of them answers it.
    if (WxProgressDialog* progress = WxProgressDialog::Showing()) {
        progress->ClearInputForQuestion();
        return progress;
    }
    return wxTheApp ? wxTheApp->GetTopWindow() : nullptr;
}

Answer WxPrompter::ShowMessage(std::string_view text, MessageButtons buttons, MessageIcon icon,
                               std::string_view caption) {
    long style = 0;
    switch (buttons) {
    case MessageButtons::Ok:
        style = wxOK;
        break;
    case MessageButtons::OkCancel:
        style = wxOK | wxCANCEL;
        break;
    case MessageButtons::YesNo:
        style = wxYES_NO;
        break;
    case MessageButtons::YesNoCancel:
        style = wxYES_NO | wxCANCEL;
        break;
    }
    switch (icon) {
    case MessageIcon::None:
        style |= wxICON_NONE;
        break;
    case MessageIcon::Information:
        style |= wxICON_INFORMATION;
        break;
    case MessageIcon::Warning:
        style |= wxICON_WARNING;
        break;
    case MessageIcon::Error:
        style |= wxICON_ERROR;
        break;
    case MessageIcon::Question:
        style |= wxICON_QUESTION;
        break;
    }
    const wxString title = caption.empty() ? (wxTheApp ? wxTheApp->GetAppDisplayName() : wxString())
                                           : FromUtf8(caption);
    wxMessageDialog dialog(Parent(), FromUtf8(text), title, style);
    switch (dialog.ShowModal()) {
    case wxID_OK:
        return Answer::Ok;
    case wxID_YES:
        return Answer::Yes;
    case wxID_NO:
        return Answer::No;
    default:
        // Closing the box by its frame: the answer the box offers for "no thanks".
        if (buttons == MessageButtons::Ok) return Answer::Ok;
        if (buttons == MessageButtons::YesNo) return Answer::No;
        return Answer::Cancel;
    }
}

std::optional<std::vector<std::string>> WxPrompter::OpenFiles(const OpenFileRequest& request) {
    // A GTK open chooser cannot take a name that does not exist yet; the save-mode
    // chooser can, and asks nothing about overwriting.
    long style = request.mustExist ? (wxFD_OPEN | wxFD_FILE_MUST_EXIST) : wxFD_SAVE;
    if (request.multiSelect && request.mustExist) style |= wxFD_MULTIPLE;
    wxFileDialog dialog(Parent(), FromUtf8(request.title), FromUtf8(request.initialFolder),
                        FromUtf8(request.initialName), FromUtf8(WxWildcard(request.filters)),
                        style);
    if (request.filterIndex > 0 && request.filterIndex < static_cast<int>(request.filters.size()))
        dialog.SetFilterIndex(request.filterIndex);
    if (dialog.ShowModal() != wxID_OK) return std::nullopt;
    std::vector<std::string> paths;
    if (style & wxFD_MULTIPLE) {
        wxArrayString chosen;
        dialog.GetPaths(chosen);
        for (const wxString& p : chosen) paths.push_back(ToUtf8(p));
    } else if (!dialog.GetPath().empty()) {
        std::string path = ToUtf8(dialog.GetPath());
        if (!request.mustExist) path = WithDefaultExtension(path, request.defaultExtension);
        paths.push_back(std::move(path));
    }
    if (paths.empty()) return std::nullopt;
    return paths;
}

std::optional<std::string> WxPrompter::SaveFile(const SaveFileRequest& request) {
    const long style = wxFD_SAVE | (request.askOverwrite ? wxFD_OVERWRITE_PROMPT : 0);
    wxString folder = FromUtf8(request.initialFolder);
    wxString name = FromUtf8(request.initialName);
    for (;;) {
        wxFileDialog dialog(Parent(), FromUtf8(request.title), folder, name,
                            FromUtf8(WxWildcard(request.filters)), style);
        if (request.filterIndex > 0 &&
            request.filterIndex < static_cast<int>(request.filters.size()))
            dialog.SetFilterIndex(request.filterIndex);
        if (dialog.ShowModal() != wxID_OK || dialog.GetPath().empty()) return std::nullopt;
        const std::string typed = ToUtf8(dialog.GetPath());
        std::string path = WithDefaultExtension(typed, request.defaultExtension);
        // The chooser asked about the name as typed; the completed name may be another
        // file that exists, so ask again for that one.
        if (request.askOverwrite && path != typed && wxFileName::FileExists(FromUtf8(path))) {
            wxFileName fn(FromUtf8(path));
            const Answer a =
                Message(ToUtf8(fn.GetFullName()) + " already exists.\nDo you want to replace it?",
                        MessageButtons::YesNo, MessageIcon::Warning, ToUtf8(dialog.GetTitle()));
            if (a != Answer::Yes) {
                folder = fn.GetPath();
                name = fn.GetFullName();
                continue;
            }
        }
        return path;
    }
}

namespace {
wxColour ToWx(Colour c) {
    return wxColour(GetRValue(c), GetGValue(c), GetBValue(c));
}

std::optional<Colour> RunColourDialog(wxWindow* parent, wxColourData& data) {
    wxColourDialog dialog(parent, &data);
    if (dialog.ShowModal() != wxID_OK) return std::nullopt;
    const wxColour c = dialog.GetColourData().GetColour();
    return Rgb(c.Red(), c.Green(), c.Blue());
}
}  // namespace

std::optional<Colour> WxPrompter::ChooseColour(Colour initial) {
    wxColourData data;
    data.SetChooseFull(true);
    data.SetColour(ToWx(initial));
    return RunColourDialog(Parent(), data);
}

std::optional<Colour> WxPrompter::ChooseColourWithCustom(Colour initial,
                                                         const CustomColours& custom) {
    wxColourData data;
    data.SetChooseFull(true);
    data.SetColour(ToWx(initial));
    // GTK's chooser shows wx's custom colours in its row of custom colours.
    for (std::size_t i = 0; i < custom.size() && i < std::size_t(wxColourData::NUM_CUSTOM); ++i)
        data.SetCustomColour(int(i), ToWx(custom[i]));
    return RunColourDialog(Parent(), data);
}

}  // namespace plat
