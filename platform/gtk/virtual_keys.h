// The platform's virtual-key code of a key the desktop reports by its GDK key value: letters
// (either case) as 'A'..'Z', digits as '0'..'9', Return, Escape, Tab, Backspace, the arrows, F5 and
// the modifiers Shift, Control and Alt (either side). Other keys have no code here (0).
#pragma once

namespace platform::gtk {

int VirtualKeyOf(unsigned int keyval);

}  // namespace platform::gtk
