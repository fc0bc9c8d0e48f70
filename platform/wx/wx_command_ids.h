// The programs keep their commands' own numbers (57665 for Exit, 32771 for Options),
// but wx menu items and tool buttons take ids below 32767 only. Menus and bars are
// built with WxIdForCommand and the command bridge turns the ids back, so everything
// behind the bridge sees the programs' numbers.
//
// The framework's numbers become wx's stock ids (Exit is wxID_EXIT, and so on); the
// programs' own numbers from 32767 to 33766 are moved down to 26000..26999; numbers below
// 26000 stay as they are (the programs use none in wx's stock range 4999..5999); others
// have no wx id.
#pragma once

namespace plat {

// wxID_NONE (-3) when the number has no wx id.
int WxIdForCommand(int command);
// The inverse; ids that no command maps to come back unchanged.
int CommandForWxId(int wxId);

}  // namespace plat
