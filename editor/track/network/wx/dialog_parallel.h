// The modal dialog "Create Parallel Tracks": how many tracks to lay, on which side, for
// the selected piece alone or for the track that follows it too, and the track-centre
// spacing in a unit the user chooses. It edits a ParallelDialogData; the edit
// operations preset it and turn the answer into the network's request.
#pragma once

#include <wx/dialog.h>

#include "editor/track/network/parallel_dialog_data.h"
#include "platform/wx/shown_at_once.h"

class wxRadioButton;
class wxSpinButton;
class wxSpinEvent;
class wxTextCtrl;

namespace tilvane {

class CTilvaneeditcontrol;

// The controls' ids, as the dialog template numbers them.
namespace parallel_ids {
inline constexpr int kRight = 1002;
inline constexpr int kLeft = 1003;
inline constexpr int kNumberSpin = 1004;
inline constexpr int kNumber = 1005;
inline constexpr int kSetDefaultCenters = 1007;
inline constexpr int kThisTrack = 1008;
inline constexpr int kAllTracks = 1009;
inline constexpr int kCentersSpin = 1010;
inline constexpr int kCenters = 1015;
}  // namespace parallel_ids

class CDialogParallel : public plat::ShownAtOnce<wxDialog> {
public:
    explicit CDialogParallel(wxWindow* parent);

    // Shown when the dialog opens, filled from the controls when it ends with OK.
    ParallelDialogData data;

    bool TransferDataToWindow() override;
    bool TransferDataFromWindow() override;

    // The count's up-down steps the number in the field.
    void OnDeltaposNumberSpin(wxSpinEvent& event);
    // The spacing's up-down gives 4.985 m times its position (after the step).
    void OnDeltaposCentersSpin(wxSpinEvent& event);
    void OnSetDefaultCenters(wxCommandEvent& event);

private:
    void ShowSpacing(double metres);

    wxTextCtrl* number_ = nullptr;
    wxSpinButton* numberSpin_ = nullptr;
    wxRadioButton* right_ = nullptr;
    wxRadioButton* left_ = nullptr;
    wxRadioButton* thisTrack_ = nullptr;
    wxRadioButton* allTracks_ = nullptr;
    CTilvaneeditcontrol* centers_ = nullptr;
    wxSpinButton* centersSpin_ = nullptr;
};

// Shows a CDialogParallel over `parent` for the edit operations.
ParallelDialogRunner MakeParallelDialogRunner(wxWindow* parent);

}  // namespace tilvane
