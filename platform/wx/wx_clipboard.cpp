#include "platform/wx/wx_clipboard.h"

#include <wx/clipbrd.h>
#include <wx/dataobj.h>

#include "platform/wx/wx_pixels.h"

namespace plat {

namespace {

// Closes the clipboard on every way out.
class ClipboardOpen {
public:
    ClipboardOpen() : open_(wxTheClipboard->Open()) {}
    ~ClipboardOpen() {
        if (open_) wxTheClipboard->Close();
    }
    bool ok() const { return open_; }

private:
    bool open_;
};

}  // namespace

ClipboardStatus WxClipboard::PutImage(const PixelBuffer& image) {
    ClipboardOpen clip;
    if (!clip.ok()) return ClipboardStatus::CannotOpen;
    wxTheClipboard->Clear();
    if (image.Empty()) return ClipboardStatus::Failed;
    wxBitmap bitmap(ToWxImage(image));
    if (!bitmap.IsOk()) return ClipboardStatus::Failed;
    // The clipboard takes ownership of the data object.
    if (!wxTheClipboard->SetData(new wxBitmapDataObject(bitmap))) return ClipboardStatus::Failed;
    return ClipboardStatus::Ok;
}

ClipboardStatus WxClipboard::GetImage(PixelBuffer& out) {
    ClipboardOpen clip;
    if (!clip.ok()) return ClipboardStatus::CannotOpen;
    if (!wxTheClipboard->IsSupported(wxDF_BITMAP)) return ClipboardStatus::NoImage;
    wxBitmapDataObject data;
    if (!wxTheClipboard->GetData(data)) return ClipboardStatus::Failed;
    const wxBitmap bitmap = data.GetBitmap();
    if (!bitmap.IsOk()) return ClipboardStatus::Failed;
    return FromWxImage(bitmap.ConvertToImage(), out) ? ClipboardStatus::Ok
                                                     : ClipboardStatus::Failed;
}

bool WxClipboard::HasImage() {
    ClipboardOpen clip;
    return clip.ok() && wxTheClipboard->IsSupported(wxDF_BITMAP);
}

}  // namespace plat
