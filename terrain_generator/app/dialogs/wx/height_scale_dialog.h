// The question for the height unit of an XYZ file, asked before the file is read:
// "DEM Height Scale" with Meters, Decimeters, Centimeters and Feet; Meters until the
// user picks another.
#pragma once

#include <cstdint>

#include <wx/dialog.h>

#include "platform/wx/shown_at_once.h"

class wxRadioButton;

namespace ravok {

inline constexpr int kHeightScaleFirstId = 1002;  // 1002..1005, one per unit

class CHeightScaleDlg : public plat::ShownAtOnce<wxDialog> {
public:
    explicit CHeightScaleDlg(wxWindow* parent);

    // After OK: 0 metres, 1 decimetres, 2 centimetres, 3 feet.
    std::int32_t selection() const { return selection_; }

    bool TransferDataToWindow() override;
    bool TransferDataFromWindow() override;

private:
    std::int32_t selection_ = 0;
    wxRadioButton* units_[4] = {};
};

}  // namespace ravok
