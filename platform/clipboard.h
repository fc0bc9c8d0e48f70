// The system clipboard as far as the editor uses it: one picture put (Bitmap Copy),
// one picture taken (Bitmap Paste), and whether a picture is offered at all (to enable
// the paste command). Pictures travel as PixelBuffers; an implementation turns them
// into the system's own formats (a device-independent bitmap, PNG) and back.
#pragma once

#include <cstdint>
#include <optional>

#include "platform/pixel_buffer.h"

namespace plat {

// The largest picture put on or taken from the clipboard, as 24-bit pixels: 512 MiB.
// Beyond it a picture is refused rather than exhausting memory.
inline constexpr std::int64_t kMaxClipboardPictureBytes = std::int64_t(512) << 20;

// Whether a picture of width x height fits the cap (sizes in 64 bits, none negative).
constexpr bool ClipboardPictureFits(std::int64_t width, std::int64_t height) {
    return width > 0 && height > 0 && width <= kMaxClipboardPictureBytes &&
           height <= kMaxClipboardPictureBytes / 3 / width;
}

enum class ClipboardStatus {
    Ok,
    CannotOpen,  // the clipboard could not be opened (or taken) at all
    NoImage,     // opened, but no picture on it (GetImage only)
    Failed,      // opened, but the picture could not be put or read
};

class Clipboard {
public:
    virtual ~Clipboard() = default;

    // Empties the clipboard and puts the picture on it. An empty picture fails.
    virtual ClipboardStatus PutImage(const PixelBuffer& image) = 0;
    // The picture on the clipboard; `out` is left unchanged unless the answer is Ok.
    virtual ClipboardStatus GetImage(PixelBuffer& out) = 0;
    virtual bool HasImage() = 0;
};

// An in-process clipboard for tests. The failure switches let tests walk the
// failure paths of the commands that use it.
class MemoryClipboard : public Clipboard {
public:
    ClipboardStatus PutImage(const PixelBuffer& image) override {
        if (failOpen) return ClipboardStatus::CannotOpen;
        image_.reset();  // a put empties the clipboard first, even when it then fails
        if (failPut || image.Empty()) return ClipboardStatus::Failed;
        image_ = image;
        return ClipboardStatus::Ok;
    }
    ClipboardStatus GetImage(PixelBuffer& out) override {
        if (failOpen) return ClipboardStatus::CannotOpen;
        if (!image_) return ClipboardStatus::NoImage;
        out = *image_;
        return ClipboardStatus::Ok;
    }
    bool HasImage() override { return !failOpen && image_.has_value(); }

    // Another program taking the clipboard.
    void Clear() { image_.reset(); }

    bool failOpen = false;
    bool failPut = false;

private:
    std::optional<PixelBuffer> image_;
};

}  // namespace plat
