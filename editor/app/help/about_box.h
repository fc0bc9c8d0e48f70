// What the About box shows: its texts, the address behind its link and its picture. The
// wx dialog (wx/about_dialog.h) lays these out.
#pragma once

#include <string_view>

#include "platform/pixel_buffer.h"

namespace tilvane {

inline constexpr int kAboutTemplateId = 100;
inline constexpr std::string_view kAboutCaption = "About Tilvane";
inline constexpr int kAboutWidthDlu = 281;
inline constexpr int kAboutHeightDlu = 129;
// The picture across the top, in dialog units.
inline constexpr int kAboutPictureXDlu = 7;
inline constexpr int kAboutPictureYDlu = 7;
inline constexpr int kAboutPictureWidthDlu = 267;
inline constexpr int kAboutPictureHeightDlu = 83;
inline constexpr int kAboutLinkId = 1030;

inline constexpr std::string_view kAboutVersionText = "Tilvane Version 1.0";
inline constexpr std::string_view kAboutLine1 = "Route editor for Microsoft Train Simulator";
inline constexpr std::string_view kAboutLine2 = "Terrain textures and track of MSTS routes";
inline constexpr std::string_view kAboutLinkText = "Microsoft Train Simulator on Wikipedia";
inline constexpr std::string_view kAboutLinkAddress =
    "https://en.wikipedia.org/wiki/Microsoft_Train_Simulator";

// Paints the About box's picture at the buffer's size: mountains under a sky with a
// railway line across the valley floor. Drawn, not loaded, so it needs no files.
void DrawAboutPicture(plat::PixelBuffer& picture);

}  // namespace tilvane
