// The resource ids of the controls of every dialog, by name: the one place their numbers
// live, for whatever host builds the dialogs. Ids are per dialog (1010 is the file count in
// the main window and the key box in the master key dialog). kUnnumbered marks controls
// nothing addresses (group boxes, the About box's icon). Constants only; no toolkit.
#pragma once

namespace kestrune::ui {

// The main window, dialog 102.
enum class ControlId : int {
  kUnnumbered = -1,
  kOkButton = 1,  // hidden; Enter does nothing
  kEncryptMode = 1000,
  kAutoGenerate = 1001,
  kClipboardCopy = 1002,  // hidden, checked
  kDecryptMode = 1003,
  kDeadline = 1004,
  kMasterKeyButton = 1005,
  kBrowseFiles = 1006,
  kBrowseFolder = 1007,
  kExitButton = 1008,  // hidden
  kRunButton = 1009,
  kFileCount = 1010,
  kPathEdit = 1011,
  kEncryptPassword = 1012,
  kDecryptPassword = 1013,
  kEncryptMarker = 1014,
  kFileProgress = 1015,
  kOverallProgress = 1016,
  kClipboardNotice = 1017,
  kDecryptMarker = 1018,
  kDeadlineLabel = 1021,
  kFileCountLabel = 1022,
  kPasswordCaption = 1024,
};

// The About box, dialog 100.
enum class AboutBoxId : int {
  kUnnumbered = -1,
  kOkButton = 1,
  kMakerLine = 1019,
  kContactLine = 1020,
};

// The master key dialog.
enum class MasterKeyDialogId : int {
  kOkButton = 1,
  kCancelButton = 2,
  kKeyEdit = 1010,
  kKeyRepeatEdit = 1011,
  kExplanation = 1018,
  kKeyLabel = 1019,
  kKeyRepeatLabel = 1020,
};

// The notice popup.
enum class NoticeId : int {
  kFocusButton = 1005,
  kText = 1010,
};

}  // namespace kestrune::ui
