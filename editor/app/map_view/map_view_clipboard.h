// The map view's clipboard commands, and what they share with their tests: the messages
// they show, the names of the textures Bitmap Paste makes, and the picture of the
// selected patches that the bitmap copies put on the clipboard. The commands themselves
// are the controller's (OnEditPaste, CopyBitmapToClipboard, OnBitmapPaste).
#pragma once

#include <string>
#include <string_view>

namespace tilvane {

inline constexpr std::string_view kMsgCopyNoMemory =
    "Insufficient memory to create clipboard copy.";
inline constexpr std::string_view kMsgCannotOpenClipboard = "Unable to open clipboard.";
inline constexpr std::string_view kMsgCannotCopy = "Unable to copy to clipboard.";
inline constexpr std::string_view kMsgNoClipboard = "No Clipboard available.";
inline constexpr std::string_view kMsgPasteMismatch =
    "Pasted image resolution does not match selected subtiles.";
inline constexpr std::string_view kMsgPasteNotPowerOfTwo = "texture resolution not multiple of 2.";
inline constexpr std::string_view kMsgNoUniqueAce = "Unable to create unique ACE file.";
inline constexpr std::string_view kMsgPasteUnreadable =
    "Unable to read the picture on the clipboard.";

// The copy resolution setting that sizes the picture by the textures themselves.
inline constexpr int kCopyResolutionAutomatic = 11;
// The copy of the view is masked to the selected patches only up to this many cells a
// side; a larger one shows the whole rectangle.
inline constexpr int kViewCopyMaskLimit = 19;

// "tilvane_" + the number in four digits + ".ace".
std::string BitmapPasteTextureName(int number);

}  // namespace tilvane
