// The window-style bits a dialog's layout is written in: the values Windows gives them (the
// Win32 host's resource script uses the system's own names for the same bits), by a name this
// code can use on every system, and the table of those names for whatever reads or writes
// the resource script. Constants only; no toolkit.
#pragma once

#include <cstdint>
#include <string_view>

namespace kestrune::ui::dialog_style {

// Window styles, every class.
inline constexpr std::uint32_t kWsPopup = 0x80000000;
inline constexpr std::uint32_t kWsChild = 0x40000000;
inline constexpr std::uint32_t kWsMinimizeBox = 0x00020000;
inline constexpr std::uint32_t kWsVisible = 0x10000000;
inline constexpr std::uint32_t kWsCaption = 0x00C00000;
inline constexpr std::uint32_t kWsBorder = 0x00800000;
inline constexpr std::uint32_t kWsSysMenu = 0x00080000;
inline constexpr std::uint32_t kWsGroup = 0x00020000;
inline constexpr std::uint32_t kWsTabStop = 0x00010000;
// Dialog styles.
inline constexpr std::uint32_t kDsSetFont = 0x0040;
inline constexpr std::uint32_t kDsModalFrame = 0x0080;
// Extended styles.
inline constexpr std::uint32_t kWsExDlgModalFrame = 0x00000001;
inline constexpr std::uint32_t kWsExAcceptFiles = 0x00000010;
inline constexpr std::uint32_t kWsExClientEdge = 0x00000200;
inline constexpr std::uint32_t kWsExStaticEdge = 0x00020000;
inline constexpr std::uint32_t kWsExAppWindow = 0x00040000;
// Buttons ("Button").
inline constexpr std::uint32_t kBsPushButton = 0x0000;
inline constexpr std::uint32_t kBsDefPushButton = 0x0001;
inline constexpr std::uint32_t kBsAutoCheckBox = 0x0003;
inline constexpr std::uint32_t kBsGroupBox = 0x0007;
inline constexpr std::uint32_t kBsTypeMask = 0x000F;
inline constexpr std::uint32_t kBsPushLike = 0x1000;
inline constexpr std::uint32_t kBsMultiLine = 0x2000;
// Edit boxes ("Edit").
inline constexpr std::uint32_t kEsLeft = 0x0000;
inline constexpr std::uint32_t kEsCenter = 0x0001;
inline constexpr std::uint32_t kEsPassword = 0x0020;
inline constexpr std::uint32_t kEsAutoHScroll = 0x0080;
inline constexpr std::uint32_t kEsReadOnly = 0x0800;
inline constexpr std::uint32_t kEsNumber = 0x2000;
// Static texts and pictures ("Static").
inline constexpr std::uint32_t kSsLeft = 0x0000;
inline constexpr std::uint32_t kSsCenter = 0x0001;
inline constexpr std::uint32_t kSsIcon = 0x0003;
inline constexpr std::uint32_t kSsTypeMask = 0x001F;
inline constexpr std::uint32_t kSsNoPrefix = 0x0080;
inline constexpr std::uint32_t kSsCenterImage = 0x0200;
inline constexpr std::uint32_t kSsSunken = 0x1000;
// Date pickers ("SysDateTimePick32").
inline constexpr std::uint32_t kDtsLongDateFormat = 0x0004;
inline constexpr std::uint32_t kDtsShowNone = 0x0002;
// Progress bars ("msctls_progress32").
inline constexpr std::uint32_t kPbsSmooth = 0x01;
inline constexpr std::uint32_t kPbsVertical = 0x04;

// A style bit under the name Windows gives it.
struct NamedStyle {
  std::string_view name;
  std::uint32_t value;
};

// Every bit above by its Windows name (the resource script's spelling).
inline constexpr NamedStyle kStyleNames[] = {
    {"WS_POPUP", kWsPopup},
    {"WS_CHILD", kWsChild},
    {"WS_MINIMIZEBOX", kWsMinimizeBox},
    {"WS_VISIBLE", kWsVisible},
    {"WS_CAPTION", kWsCaption},
    {"WS_BORDER", kWsBorder},
    {"WS_SYSMENU", kWsSysMenu},
    {"WS_GROUP", kWsGroup},
    {"WS_TABSTOP", kWsTabStop},
    {"DS_SETFONT", kDsSetFont},
    {"DS_MODALFRAME", kDsModalFrame},
    {"WS_EX_DLGMODALFRAME", kWsExDlgModalFrame},
    {"WS_EX_ACCEPTFILES", kWsExAcceptFiles},
    {"WS_EX_CLIENTEDGE", kWsExClientEdge},
    {"WS_EX_STATICEDGE", kWsExStaticEdge},
    {"WS_EX_APPWINDOW", kWsExAppWindow},
    {"BS_PUSHBUTTON", kBsPushButton},
    {"BS_DEFPUSHBUTTON", kBsDefPushButton},
    {"BS_AUTOCHECKBOX", kBsAutoCheckBox},
    {"BS_GROUPBOX", kBsGroupBox},
    {"BS_PUSHLIKE", kBsPushLike},
    {"BS_MULTILINE", kBsMultiLine},
    {"ES_LEFT", kEsLeft},
    {"ES_CENTER", kEsCenter},
    {"ES_PASSWORD", kEsPassword},
    {"ES_AUTOHSCROLL", kEsAutoHScroll},
    {"ES_READONLY", kEsReadOnly},
    {"ES_NUMBER", kEsNumber},
    {"SS_LEFT", kSsLeft},
    {"SS_CENTER", kSsCenter},
    {"SS_ICON", kSsIcon},
    {"SS_NOPREFIX", kSsNoPrefix},
    {"SS_CENTERIMAGE", kSsCenterImage},
    {"SS_SUNKEN", kSsSunken},
    {"DTS_LONGDATEFORMAT", kDtsLongDateFormat},
    {"DTS_SHOWNONE", kDtsShowNone},
    {"PBS_SMOOTH", kPbsSmooth},
    {"PBS_VERTICAL", kPbsVertical},
};

}  // namespace kestrune::ui::dialog_style
