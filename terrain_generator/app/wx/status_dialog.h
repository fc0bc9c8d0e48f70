// The status window of long commands ("Ravok STATUS": a bar and a line of text) and
// the run it stands for. While a CStatusDlg lives, the application counts as busy, every
// other window is disabled and the window's close box does nothing, so that nothing
// can free the grid or the route lists under the running command. The window itself is
// a modeless window of the main window, owned here and destroyed with this object.
#pragma once

#include <chrono>
#include <memory>
#include <string>
#include <string_view>

#include "platform/progress.h"
#include "terrain_generator/app/state/ravok2_app.h"
#include "terrain_generator/input/grid/status_windows.h"

class wxWindow;

namespace plat {
class BusyGuard;
class WxProgressDialog;
}  // namespace plat

namespace ravok {

// Control ids of the window.
inline constexpr int kStatusProgressBarId = 1000;
inline constexpr int kStatusTextId = 1001;

class CStatusDlg : public plat::Progress {
public:
    // Shown at once, centred, with `text` and an empty bar.
    CStatusDlg(CRavok2App& app, std::string_view text);
    ~CStatusDlg() override;
    CStatusDlg(const CStatusDlg&) = delete;
    CStatusDlg& operator=(const CStatusDlg&) = delete;

    // Both repaint the window now and then (readers never pump), so the user sees the
    // run advance; user input and commands still wait until the run is over.
    void SetText(std::string_view text) override;
    void SetPos(int position) override;
    void Pump() override;

    wxWindow* window() const;
    std::string text() const;
    int position() const;

private:
    void PumpNowAndThen();

    LongCommandScope running_;
    plat::WxProgressDialog* dialog_ = nullptr;
    std::unique_ptr<plat::BusyGuard> guard_;
    std::chrono::steady_clock::time_point lastPump_;
};

// The program's own windows for loads and long commands.
class WxStatusWindows : public StatusWindows {
public:
    explicit WxStatusWindows(CRavok2App& app) : app_(app) {}
    // CHeightScaleDlg, modal.
    std::optional<std::int32_t> AskHeightScale() override;
    std::unique_ptr<plat::Progress> OpenStatus(std::string_view text) override;

private:
    CRavok2App& app_;
};

}  // namespace ravok
