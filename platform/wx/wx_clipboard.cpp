#include "platform/wx/wx_clipboard.h"

#include <cstdint>
#include <cstring>
#include <optional>
#include <utility>

#include <wx/clipbrd.h>
#include <wx/dataobj.h>
#include <wx/image.h>
#include <wx/imagpng.h>
#include <wx/log.h>
#include <wx/mstream.h>

#include "platform/pictures/bmp_structure.h"
#include "platform/packed_dib.h"
#include "platform/pictures/png_picture.h"
#include "platform/wx/wx_pixels.h"

namespace plat {

namespace {

const char kPngType[] = "image/png";
const char kBmpType[] = "image/bmp";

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

std::uint32_t BigEndian32(const unsigned char* p) {
    return (std::uint32_t(p[0]) << 24) | (std::uint32_t(p[1]) << 16) | (std::uint32_t(p[2]) << 8) |
           std::uint32_t(p[3]);
}

std::int32_t LittleEndian32(const unsigned char* p) {
    return std::int32_t(std::uint32_t(p[0]) | (std::uint32_t(p[1]) << 8) |
                        (std::uint32_t(p[2]) << 16) | (std::uint32_t(p[3]) << 24));
}

// The size another program's picture says it has, read from its header before anything
// is decoded, so that a huge or lying picture is refused before it takes the memory.
bool PictureSize(const unsigned char* data, std::size_t size, bool png, std::int64_t& width,
                 std::int64_t& height) {
    if (png) {
        static const unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
        if (size < 24 || std::memcmp(data, kSignature, 8) != 0 ||
            std::memcmp(data + 12, "IHDR", 4) != 0)
            return false;
        width = BigEndian32(data + 16);
        height = BigEndian32(data + 20);
        return true;
    }
    if (size < 26 || data[0] != 'B' || data[1] != 'M') return false;
    width = LittleEndian32(data + 18);
    const std::int64_t h = LittleEndian32(data + 22);
    height = h < 0 ? -h : h;
    return true;
}

// The clipboard's picture in one of the formats, checked against the request and the cap
// from its header, and only then decoded.
ClipboardStatus ReadPicture(const char* type, PixelBuffer& out, PictureRequest& request) {
    wxCustomDataObject data{wxDataFormat(type)};
    if (!wxTheClipboard->GetData(data)) return ClipboardStatus::Failed;
    const auto* bytes = static_cast<const unsigned char*>(data.GetData());
    const std::size_t size = data.GetSize();
    const bool png = std::strcmp(type, kPngType) == 0;
    std::int64_t width = 0, height = 0;
    if (!bytes || !PictureSize(bytes, size, png, width, height) || width <= 0 || height <= 0)
        return ClipboardStatus::Damaged;
    request.width = width;
    request.height = height;
    if (width > request.maxWidth || height > request.maxHeight ||
        !ClipboardPictureFits(width, height) || width > PixelBuffer::kMaxSide ||
        height > PixelBuffer::kMaxSide)
        return ClipboardStatus::TooLarge;
    if (png) {
        // Read only as far as the picture's rows: the toolkit's handler would expand the
        // whole stream, however long it goes on after them, while the window waits.
        PixelBuffer picture;
        if (!PixelsFromPng(bytes, size, picture) || picture.Width() != width ||
            picture.Height() != height)
            return ClipboardStatus::Damaged;
        out = std::move(picture);
        return ClipboardStatus::Ok;
    }
    // The toolkit's handler reads from wherever the headers point and clips runs that
    // leave the picture: a BMP whose parts do not all lie inside the file and the picture
    // would be pasted as something it does not hold.
    const std::optional<BmpPictureSize> sound = CheckBmpFile(bytes, size);
    if (!sound || sound->width != width || sound->height != height) return ClipboardStatus::Damaged;
    wxMemoryInputStream stream(bytes, size);
    wxImage image;
    {
        // The toolkit would show its own error box for a damaged picture; the caller
        // says what went wrong in the program's words instead.
        wxLogNull quiet;
        if (!image.LoadFile(stream, wxBITMAP_TYPE_BMP)) return ClipboardStatus::Damaged;
    }
    // A decoder that read another size than the header gave is not trusted either.
    if (image.GetWidth() != width || image.GetHeight() != height) return ClipboardStatus::Damaged;
    return FromWxImage(image, out) ? ClipboardStatus::Ok : ClipboardStatus::Failed;
}

}  // namespace

ClipboardStatus WxClipboard::PutImage(const PixelBuffer& image) {
    ClipboardOpen clip;
    if (!clip.ok()) return ClipboardStatus::CannotOpen;
    wxTheClipboard->Clear();
    if (image.Empty()) return ClipboardStatus::Failed;
    wxBitmap bitmap(ToWxImage(image));
    if (!bitmap.IsOk()) return ClipboardStatus::Failed;
    const std::vector<std::uint8_t> bmp = BmpFileFromPixels(image);
    if (bmp.empty()) return ClipboardStatus::Failed;
    // Other programs take whichever they ask for: the bitmap goes out as PNG, and the
    // same picture as a BMP file (the device-independent bitmap with its file header).
    // The toolkit encodes the PNG only when another program asks, with the image handler
    // for PNG; a program that registered none would offer a PNG it cannot deliver.
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG)) wxImage::AddHandler(new wxPNGHandler);
    auto* both = new wxDataObjectComposite;
    both->Add(new wxBitmapDataObject(bitmap), true);
    auto* dib = new wxCustomDataObject(wxDataFormat(kBmpType));
    dib->SetData(bmp.size(), bmp.data());
    both->Add(dib);
    // The clipboard takes ownership of the data object.
    if (!wxTheClipboard->SetData(both)) return ClipboardStatus::Failed;
    return ClipboardStatus::Ok;
}

ClipboardStatus WxClipboard::GetImage(PixelBuffer& out, PictureRequest& request) {
    ClipboardOpen clip;
    if (!clip.ok()) return ClipboardStatus::CannotOpen;
    for (const char* type : {kPngType, kBmpType}) {
        if (!wxTheClipboard->IsSupported(wxDataFormat(type))) continue;
        PixelBuffer picture;
        const ClipboardStatus status = ReadPicture(type, picture, request);
        if (status != ClipboardStatus::Ok) return status;
        out = std::move(picture);
        return ClipboardStatus::Ok;
    }
    return ClipboardStatus::NoImage;
}

bool WxClipboard::HasImage() {
    ClipboardOpen clip;
    return clip.ok() && (wxTheClipboard->IsSupported(wxDataFormat(kPngType)) ||
                         wxTheClipboard->IsSupported(wxDataFormat(kBmpType)));
}

}  // namespace plat
