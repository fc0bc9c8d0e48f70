// The system clipboard as far as the editor uses it: one picture put (Bitmap Copy),
// one picture taken (Bitmap Paste), and whether a picture is offered at all (to enable
// the paste command). Pictures travel as PixelBuffers; an implementation turns them
// into the system's own formats (a device-independent bitmap, PNG) and back.
#pragma once

#include <cstdint>
#include <limits>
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
    TooLarge,    // GetImage: its header says it is larger than the caller can use
    Damaged,     // GetImage: its header or its data cannot be read as a picture
};

// What a caller of GetImage can use: a picture wider or taller is refused from its
// header, before it is decoded. Width and height are then the picture's own, as its
// header gives them (also for a picture that was taken).
struct PictureRequest {
    std::int64_t maxWidth = std::numeric_limits<std::int64_t>::max();
    std::int64_t maxHeight = std::numeric_limits<std::int64_t>::max();
    std::int64_t width = 0;
    std::int64_t height = 0;
};

class Clipboard {
public:
    virtual ~Clipboard() = default;

    // Empties the clipboard and puts the picture on it. An empty picture fails.
    virtual ClipboardStatus PutImage(const PixelBuffer& image) = 0;
    // The picture on the clipboard; `out` is left unchanged unless the answer is Ok. A
    // picture beyond the request (or the cap) is TooLarge before anything is decoded.
    virtual ClipboardStatus GetImage(PixelBuffer& out, PictureRequest& request) = 0;
    ClipboardStatus GetImage(PixelBuffer& out) {
        PictureRequest any;
        return GetImage(out, any);
    }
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
    using Clipboard::GetImage;
    ClipboardStatus GetImage(PixelBuffer& out, PictureRequest& request) override {
        if (failOpen) return ClipboardStatus::CannotOpen;
        if (!image_) return ClipboardStatus::NoImage;
        request.width = image_->Width();
        request.height = image_->Height();
        if (damaged) return ClipboardStatus::Damaged;
        if (request.width > request.maxWidth || request.height > request.maxHeight)
            return ClipboardStatus::TooLarge;
        out = *image_;
        return ClipboardStatus::Ok;
    }
    bool HasImage() override { return !failOpen && image_.has_value(); }

    // Another program taking the clipboard.
    void Clear() { image_.reset(); }

    bool failOpen = false;
    bool failPut = false;
    bool damaged = false;  // the picture's data cannot be read (its size can)

private:
    std::optional<PixelBuffer> image_;
};

}  // namespace plat
