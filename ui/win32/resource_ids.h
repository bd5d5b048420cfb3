// The numbers of the program's resources: the dialogs, the icon, the string table's entries and
// the system menu's About command. Read by the resource script and the Win32 host; the controls'
// ids are ui/control_ids.h's. Constants only.
#pragma once

#define IDD_ABOUT_BOX 100
#define IDS_ABOUT_ITEM 101
#define IDD_MAIN_WINDOW 102
#define IDI_APPLICATION_ICON 128
#define IDD_NOTICE 131
#define IDD_MASTER_KEY 132
// The About item appended to the main window's system menu.
#define IDM_ABOUT_COMMAND 16
