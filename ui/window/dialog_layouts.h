// The four dialogs' layouts, once for every host: each dialog's size, styles, caption and
// font, and each control's id, window class, caption, styles and rectangle, in dialog units
// and in the order the dialog makes them (the tab order). The Qt host makes its widgets from
// these tables; the Win32 host's resource script says the same, which a test holds it to.
// The captions are the catalogue's Japanese (text_catalogue.h); a host shows each in the
// process's language with DisplayedCaption. Constants only; no toolkit.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "texts/text_catalogue.h"
#include "ui/control_ids.h"
#include "ui/window/dialog_styles.h"
#include "version_macros.h"

namespace kestrune::ui {

// The window classes the dialogs' controls are of.
enum class ControlClass { kButton, kEdit, kStatic, kDatePicker, kProgressBar };

// The class's name as Windows registers it.
constexpr std::string_view WindowClassName(ControlClass window_class) {
  // There is no default case, so a compiler can warn when a new class lacks its name; a value
  // outside the enum falls through to the empty view.
  switch (window_class) {
    case ControlClass::kButton:
      return "Button";
    case ControlClass::kEdit:
      return "Edit";
    case ControlClass::kStatic:
      return "Static";
    case ControlClass::kDatePicker:
      return "SysDateTimePick32";
    case ControlClass::kProgressBar:
      return "msctls_progress32";
  }
  return {};
}

// A rectangle in dialog units.
struct DialogRect {
  // Horizontal units are a quarter of the dialog font's average character width and vertical ones
  // an eighth of its height, so the same rectangle has different pixel sizes in dialogs with
  // different fonts.
  int x;
  int y;
  int width;
  int height;
};

// The tables fill this by position, so moving or inserting a field changes the meaning of every
// row. The text views own nothing and must point at storage that lasts as long as the table.
struct DialogControl {
  int id;                 // the value of the dialog's id enum (ui/control_ids.h)
  std::string_view name;  // the control's name in code (the Qt host's object name)
  ControlClass window_class;
  std::string_view caption;  // UTF-8; for an icon (SS_ICON), the icon resource's name
  std::uint32_t style;
  DialogRect rect;
  // Last and defaulted, so rows without extended styles, such as the browse buttons, can simply
  // end at the rectangle.
  std::uint32_t ex_style = 0;
};

// Part of the geometry as well as the look: changing the face or size rescales every rectangle of
// the dialogs that use it.
struct LayoutFont {
  int points;
  std::string_view face;
  int weight;
  bool italic;
  int charset;
};

struct DialogLayout {
  std::string_view resource_name;  // the dialog's name in the resource script
  int width;                       // dialog units
  int height;
  std::uint32_t style;
  std::uint32_t ex_style;
  std::string_view caption;  // UTF-8; empty: the dialog has no caption
  LayoutFont font;
  // Refers to the table without copying it, so the table must outlive the layout; those below have
  // static storage.
  std::span<const DialogControl> controls;
};

namespace dialog_layout_detail {

using namespace dialog_style;

// Each dialog has its own id enum while DialogControl holds a plain int, so this lets one row type
// serve them all. An id therefore means something only together with its dialog.
template <class Id>
constexpr int Number(Id id) {
  return static_cast<int>(id);
}

// Every row below includes these bits, so each control starts visible, even where two share a
// place; the tables do not choose between them.
inline constexpr std::uint32_t kChild = kWsChild | kWsVisible;
inline constexpr std::uint32_t kPushButton = kBsPushButton | kChild | kWsTabStop;
// A check box drawn as a button that stays down while checked. The system toggles it on a click
// but, unlike a radio button, does not release its partner, so the styles alone do not keep the
// encrypt and decrypt modes exclusive.
inline constexpr std::uint32_t kPushLikeBox = kBsAutoCheckBox | kBsPushLike | kChild | kWsTabStop;
// kEsAutoHScroll lets text run past the visible width; without it, typing would stop at the edge
// of the box.
inline constexpr std::uint32_t kTypedEdit =
    kEsLeft | kEsAutoHScroll | kWsBorder | kChild | kWsTabStop;
// kSsCenterImage centres a single line vertically, which suits the 12-unit label rows but not
// wrapped text.
inline constexpr std::uint32_t kSunkenLabel = kSsLeft | kSsSunken | kSsCenterImage | kChild;
// No tab stop: a group box only draws a frame and takes no input.
inline constexpr std::uint32_t kGroupBox = kBsGroupBox | kChild;

// The four group boxes share kUnnumbered, so an id lookup cannot tell them apart; only their names
// do. Each comes after the controls it was placed with. Some rectangles overlap: the decrypt
// password spans x 61 to 234 (61 + 173) and so covers both autoGenerate (62 to 96) and the encrypt
// password (96 to 234), while the two progress bars, x 139 to 149 and 152 to 182, lie inside the
// master key button's 134 to 185. Moving one of these means checking the others at the same place.
inline constexpr DialogControl kMainWindowControls[] = {
    {Number(ControlId::kEncryptMarker),
     "encryptMarker",
     ControlClass::kEdit,
     "",
     kEsReadOnly | kChild,
     {5, 10, 6, 16},
     kWsExStaticEdge},
    {Number(ControlId::kEncryptMode),
     "encryptMode",
     ControlClass::kButton,
     JapaneseText(TextId::kEncryptMode),
     kPushLikeBox,
     {14, 9, 40, 18}},
    {Number(ControlId::kDecryptMarker),
     "decryptMarker",
     ControlClass::kEdit,
     "",
     kEsReadOnly | kChild,
     {5, 29, 6, 16},
     kWsExStaticEdge},
    {Number(ControlId::kDecryptMode),
     "decryptMode",
     ControlClass::kButton,
     JapaneseText(TextId::kDecryptMode),
     kPushLikeBox,
     {14, 28, 40, 18}},
    {Number(ControlId::kUnnumbered),
     "modeGroup",
     ControlClass::kButton,
     "",
     kGroupBox,
     {1, 0, 60, 52}},
    {Number(ControlId::kBrowseFiles),
     "browseFiles",
     ControlClass::kButton,
     JapaneseText(TextId::kBrowseFiles),
     kPushButton,
     {70, 9, 48, 18}},
    {Number(ControlId::kBrowseFolder),
     "browseFolder",
     ControlClass::kButton,
     JapaneseText(TextId::kBrowseFolder),
     kPushButton,
     {121, 9, 48, 18}},
    {Number(ControlId::kFileCountLabel),
     "fileCountLabel",
     ControlClass::kStatic,
     JapaneseText(TextId::kFileCountLabel),
     kSsLeft | kSsCenterImage | kChild,
     {171, 11, 33, 14},
     kWsExStaticEdge},
    {Number(ControlId::kFileCount),
     "fileCount",
     ControlClass::kEdit,
     "",
     kEsCenter | kEsNumber | kEsReadOnly | kEsAutoHScroll | kChild,
     {204, 11, 28, 14},
     kWsExClientEdge | kWsExStaticEdge},
    {Number(ControlId::kPathEdit),
     "pathEdit",
     ControlClass::kEdit,
     "",
     kTypedEdit,
     {70, 30, 164, 14}},
    {Number(ControlId::kUnnumbered),
     "targetGroup",
     ControlClass::kButton,
     "",
     kGroupBox,
     {63, 0, 177, 52}},
    {Number(ControlId::kPasswordCaption),
     "passwordCaption",
     ControlClass::kStatic,
     "",
     kSsLeft | kSsCenterImage | kChild,
     {6, 60, 55, 14},
     kWsExStaticEdge},
    {Number(ControlId::kAutoGenerate),
     "autoGenerate",
     ControlClass::kButton,
     JapaneseText(TextId::kAutoGenerate),
     kPushLikeBox,
     {62, 59, 34, 14}},
    {Number(ControlId::kEncryptPassword),
     "encryptPassword",
     ControlClass::kEdit,
     "",
     kTypedEdit,
     {96, 59, 138, 14}},
    {Number(ControlId::kDecryptPassword),
     "decryptPassword",
     ControlClass::kEdit,
     "",
     kTypedEdit,
     {61, 59, 173, 14}},
    {Number(ControlId::kUnnumbered),
     "passwordGroup",
     ControlClass::kButton,
     "",
     kGroupBox,
     {1, 50, 239, 40}},
    {Number(ControlId::kDeadlineLabel),
     "deadlineLabel",
     ControlClass::kStatic,
     JapaneseText(TextId::kDeadlineLabel),
     kSsCenter | kSsCenterImage | kChild,
     {6, 96, 41, 17}},
    {Number(ControlId::kDeadline),
     "deadline",
     ControlClass::kDatePicker,
     "",
     kDtsShowNone | kDtsLongDateFormat | kChild | kWsTabStop,
     {52, 96, 75, 17},
     kWsExStaticEdge},
    {Number(ControlId::kUnnumbered),
     "deadlineGroup",
     ControlClass::kButton,
     "",
     kGroupBox,
     {1, 88, 131, 30}},
    {Number(ControlId::kMasterKeyButton),
     "masterKeyButton",
     ControlClass::kButton,
     JapaneseText(TextId::kMasterKeyButton),
     kPushButton | kBsMultiLine,
     {134, 93, 51, 24},
     kWsExDlgModalFrame},
    {Number(ControlId::kRunButton),
     "runButton",
     ControlClass::kButton,
     JapaneseText(TextId::kRunButton),
     kPushButton,
     {188, 95, 49, 21}},
    {Number(ControlId::kExitButton),
     "exitButton",
     ControlClass::kButton,
     JapaneseText(TextId::kExitButton),
     kPushButton,
     {58, 29, 6, 6}},
    {Number(ControlId::kFileProgress),
     "fileProgress",
     ControlClass::kProgressBar,
     "",
     kPbsSmooth | kPbsVertical | kWsBorder | kChild,
     {139, 97, 10, 15}},
    {Number(ControlId::kOverallProgress),
     "overallProgress",
     ControlClass::kProgressBar,
     "",
     kPbsSmooth | kWsBorder | kChild,
     {152, 97, 30, 15}},
    {Number(ControlId::kClipboardCopy),
     "clipboardCopy",
     ControlClass::kButton,
     JapaneseText(TextId::kClipboardCopy),
     kBsAutoCheckBox | kChild | kWsTabStop,
     {57, 6, 8, 14}},
    {Number(ControlId::kOkButton),
     "okButton",
     ControlClass::kButton,
     "OK",
     kBsDefPushButton | kChild | kWsTabStop,
     {58, 19, 6, 6}},
    {Number(ControlId::kClipboardNotice),
     "clipboardNotice",
     ControlClass::kStatic,
     JapaneseText(TextId::kClipboardNotice),
     kSsLeft | kSsCenterImage | kChild,
     {63, 77, 128, 8}},
};

// kSsNoPrefix keeps an ampersand in the two text lines as a character instead of turning it into
// an underline. The maker line ends at x 140 (33 + 107), leaving 6 units before the OK button at
// 146.
inline constexpr DialogControl kAboutBoxControls[] = {
    {Number(AboutBoxId::kUnnumbered),
     "aboutIcon",
     ControlClass::kStatic,
     "IDI_APPLICATION_ICON",
     kSsIcon | kChild,
     {5, 5, 20, 20}},
    {Number(AboutBoxId::kMakerLine),
     "makerLine",
     ControlClass::kStatic,
     "",
     kSsLeft | kSsNoPrefix | kChild,
     {33, 8, 107, 8}},
    {Number(AboutBoxId::kOkButton),
     "aboutOk",
     ControlClass::kButton,
     "OK",
     kBsDefPushButton | kChild | kWsTabStop | kWsGroup,
     {146, 5, 22, 14}},
    {Number(AboutBoxId::kContactLine),
     "contactLine",
     ControlClass::kStatic,
     "",
     kSsLeft | kSsNoPrefix | kChild,
     {33, 19, 99, 10}},
};

// The text box is the first tab stop, so the dialog's default focus would land there; the button
// gives the focus somewhere else to go. With no width it shows nothing, not even its caption, but
// it must stay visible and enabled to take the focus. It sits at x 204, just past the text's right
// edge at 202 (4 + 198).
inline constexpr DialogControl kNoticeControls[] = {
    {Number(NoticeId::kText),
     "noticeText",
     ControlClass::kEdit,
     "",
     kEsCenter | kEsAutoHScroll | kEsReadOnly | kWsBorder | kChild | kWsTabStop,
     {4, 4, 198, 13}},
    {Number(NoticeId::kFocusButton),
     "noticeFocus",
     ControlClass::kButton,
     "Button1",
     kPushButton,
     {204, 4, 0, 13}},
};

// The typed edit's styles plus masking, so both key boxes hide what is typed and still scroll
// sideways.
inline constexpr std::uint32_t kKeyEdit = kTypedEdit | kEsPassword;

// Row order makes Tab go from OK to cancel, then the key and its repeat, although OK stands to the
// right of the first label; reordering rows for looks would change that. From the first label
// down, rows start every 16 units (44, 60, 76, 92) and are 12 high, leaving gaps of 4; the last
// ends at 104 of the dialog's 107. The explanation omits kSsCenterImage so that its text can wrap
// within 35 units, room for four lines of 8.
inline constexpr DialogControl kMasterKeyDialogControls[] = {
    {Number(MasterKeyDialogId::kExplanation),
     "keyExplanation",
     ControlClass::kStatic,
     JapaneseText(TextId::kMasterKeyExplanation),
     kSsLeft | kSsSunken | kChild,
     {4, 4, 194, 35}},
    {Number(MasterKeyDialogId::kKeyLabel),
     "keyLabel",
     ControlClass::kStatic,
     JapaneseText(TextId::kMasterKeyLabel),
     kSunkenLabel,
     {4, 44, 103, 12}},
    {Number(MasterKeyDialogId::kOkButton),
     "keyOk",
     ControlClass::kButton,
     "OK",
     kBsDefPushButton | kChild | kWsTabStop,
     {111, 44, 42, 12}},
    {Number(MasterKeyDialogId::kCancelButton),
     "keyCancel",
     ControlClass::kButton,
     JapaneseText(TextId::kCancelButton),
     kPushButton,
     {156, 44, 42, 12}},
    {Number(MasterKeyDialogId::kKeyEdit),
     "keyEdit",
     ControlClass::kEdit,
     "",
     kKeyEdit,
     {4, 60, 194, 12}},
    {Number(MasterKeyDialogId::kKeyRepeatLabel),
     "keyRepeatLabel",
     ControlClass::kStatic,
     JapaneseText(TextId::kMasterKeyRepeatLabel),
     kSunkenLabel,
     {4, 76, 103, 12}},
    {Number(MasterKeyDialogId::kKeyRepeatEdit),
     "keyRepeatEdit",
     ControlClass::kEdit,
     "",
     kKeyEdit,
     {4, 92, 194, 12}},
};

// The fonts the dialogs were laid out in.
inline constexpr LayoutFont kGothic9 = {9, "MS UI Gothic", 400, false, 0x80};
// Used by the notice and the master key dialog, while the main window and the About box use
// kGothic9. MS Shell Dlg is a logical name that Windows maps to an installed font.
inline constexpr LayoutFont kShellDlg8 = {8, "MS Shell Dlg", 400, false, 0x1};

}  // namespace dialog_layout_detail

// CKestruneDlg, "ケストルーン暗号".
inline constexpr DialogLayout kMainWindowLayout = {
    "IDD_MAIN_WINDOW",
    242,
    122,
    dialog_style::kDsSetFont | dialog_style::kDsModalFrame | dialog_style::kWsPopup |
        dialog_style::kWsVisible | dialog_style::kWsCaption | dialog_style::kWsSysMenu |
        dialog_style::kWsMinimizeBox,
    dialog_style::kWsExAcceptFiles | dialog_style::kWsExAppWindow,
    JapaneseText(TextId::kMainWindowTitle),
    dialog_layout_detail::kGothic9,
    dialog_layout_detail::kMainWindowControls};

// CAboutDlg; its two lines are filled in when it opens.
inline constexpr DialogLayout kAboutBoxLayout = {
    "IDD_ABOUT_BOX",
    171,
    31,
    dialog_style::kDsSetFont | dialog_style::kDsModalFrame | dialog_style::kWsPopup |
        dialog_style::kWsCaption | dialog_style::kWsSysMenu,
    0,
    KESTRUNE_ABOUT_BOX_TITLE,
    dialog_layout_detail::kGothic9,
    dialog_layout_detail::kAboutBoxControls};

// StaticMessage, the notice popup: one line of text and a zero-width button that holds the
// focus.
inline constexpr DialogLayout kNoticeLayout = {
    "IDD_NOTICE",
    208,
    21,
    dialog_style::kDsSetFont | dialog_style::kWsPopup | dialog_style::kWsSysMenu,
    0,
    "",
    dialog_layout_detail::kShellDlg8,
    dialog_layout_detail::kNoticeControls};

// MasterKey, "マスターキーの設定".
inline constexpr DialogLayout kMasterKeyDialogLayout = {
    "IDD_MASTER_KEY",
    201,
    107,
    dialog_style::kDsSetFont | dialog_style::kWsPopup | dialog_style::kWsCaption |
        dialog_style::kWsSysMenu,
    0,
    JapaneseText(TextId::kMasterKeyDialogTitle),
    dialog_layout_detail::kShellDlg8,
    dialog_layout_detail::kMasterKeyDialogControls};

// Every dialog, for what goes over them all (the checks of the resource script).
inline constexpr const DialogLayout* kDialogLayouts[] = {&kMainWindowLayout, &kAboutBoxLayout,
                                                         &kNoticeLayout, &kMasterKeyDialogLayout};

}  // namespace kestrune::ui
