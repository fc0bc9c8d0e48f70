// The Caps Lock, Num Lock and Scroll Lock panes that both programs' status bars end
// with: "CAP", "NUM" and "SCRL" while the lock is on, empty otherwise.
#pragma once

class wxStatusBar;

namespace plat {

// Gives the bar a stretching message pane 0 followed by the three lock panes.
void SetUpLockKeyPanes(wxStatusBar& bar);
// Refreshes the three lock panes (call from idle time); only changed panes are redrawn.
void UpdateLockKeyPanes(wxStatusBar& bar);

}  // namespace plat
