// The dialog font's stand-in rule. The main window and the About box are laid out for "MS UI
// Gothic" 9 pt; where the system lacks that font and draws another in its place (a Japanese
// stand-in, wider than the designed face), their controls take the stand-in one point smaller,
// keeping the layout in dialog units of the template's font, as the Qt host does. With the
// designed font present, nothing changes. Fonts made here live for the whole process.
// Window's thread only.
#pragma once

#include <windows.h>

namespace kestrune::ui {

// Applies the rule to `dialog` and its controls; call it when the dialog is initialised.
void FitStandInFont(HWND dialog);

}  // namespace kestrune::ui
