// The system clipboard through wxTheClipboard. Pictures go on it as a bitmap, which
// wx offers to other programs as image formats (PNG, BMP) they can take.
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
