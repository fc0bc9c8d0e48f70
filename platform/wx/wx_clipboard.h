// The system clipboard through wxTheClipboard. Pictures go on it as PNG and as a BMP
// file, for other programs to take the one they ask for; a picture is taken from it in
// either, and refused when its header says it is larger than the cap.
#pragma once

#include "platform/clipboard.h"

namespace plat {

class WxClipboard : public Clipboard {
public:
    ClipboardStatus PutImage(const PixelBuffer& image) override;
    ClipboardStatus GetImage(PixelBuffer& out) override;
    bool HasImage() override;
};

}  // namespace plat
