// The system clipboard through wxTheClipboard. Pictures go on it as PNG and as a BMP
// file, for other programs to take the one they ask for; a picture is taken from it in
// either, and refused when its header says it is larger than the caller can use or than
// the cap. A PNG is decoded only as far as its rows; a BMP is handed to the toolkit only
// once its headers and runs are found to lie inside the file and the picture. A picture
// that does not decode is Damaged, without the toolkit's own error box.
#pragma once

#include "platform/clipboard.h"

namespace plat {

class WxClipboard : public Clipboard {
public:
    ClipboardStatus PutImage(const PixelBuffer& image) override;
    using Clipboard::GetImage;
    ClipboardStatus GetImage(PixelBuffer& out, PictureRequest& request) override;
    bool HasImage() override;
};

}  // namespace plat
