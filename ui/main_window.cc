/*
 * Builds the main window, gives it its starting state and turns user events into changes of mode,
 * deadline and selection. The constructor fixes the order: controls first, then the colours and
 * the worker context that refer to them, then the signal connections, and OnInitDialog last. From
 * then on the mode boxes set runMode_, ApplyMode shows the controls that fit it, and the deadline
 * picker writes to inputs_. The exit button, the close box, reject() and Esc all meet in
 * OnCloseCommand, which keeps the window open while a worker is busy.
 */
#include "ui/main_window.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QDateEdit>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QProgressBar>
#include <QPushButton>
#include <QUrl>
#include <cstdio>

#include "engine/text.h"
#include "ui/about_box.h"
#include "ui/byte_limit_validator.h"
#include "ui/deadline_picker.h"
#include "ui/file_dialogs.h"
#include "ui/master_key_dialog.h"
#include "ui/notice_popup.h"
#include "ui/window_worker_context.h"

namespace kestrune::ui {
namespace {

// COLORREF values, 0x00BBGGRR, with red in the low byte: kCountText 0xFF0000 is blue and
// kCaptionText 0xE1E100 is cyan, not yellow. They must pass through FromColorRef before Qt uses
// them.
constexpr std::uint32_t kBlack = 0x000000;
constexpr std::uint32_t kWhite = 0xFFFFFF;
constexpr std::uint32_t kLightGrey = 0xC8C8C8;
constexpr std::uint32_t kGreen = 0x00FF00;
constexpr std::uint32_t kPasswordText = 0x585858;
constexpr std::uint32_t kCaptionText = 0xE1E100;
constexpr std::uint32_t kCountText = 0xFF0000;
constexpr std::uint32_t kFileBarColour = 0x3C0000;
constexpr std::uint32_t kOverallBarColour = 0x003C00;

// Bytes of UTF-8, not characters: a kana takes three, so 85 of them (255 bytes) fit and an 86th,
// making 258, is refused.
constexpr int kMaxTypedPathBytes = 256;
// The layout was designed for a 9-point font whose kana are narrower than the IPA fonts'. At
// 8 points (the same dialog units with these fonts) every caption and the long date fit.
constexpr int kMainWindowPointSize = 8;
constexpr char kAboutMenuText[] = "バージョン情報 Kestrune(&A)...";
constexpr char kEncryptCaption[] = "  暗号化パスワード";
constexpr char kDecryptCaption[] = "  復号化パスワード";

// The parent passed to each new widget owns it, so callers must not delete the pointers these
// helpers return. With static_edge the label gets a sunken frame.
QLabel* NewLabel(QWidget* parent, const char* text, Qt::Alignment alignment, bool static_edge) {
  auto* label = new QLabel(QString::fromUtf8(text), parent);
  label->setAlignment(alignment);
  if (static_edge) label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  return label;
}

// A checkable button stays down while checked. Its state has already flipped when clicked is
// emitted, and SetModeFromBox relies on that.
QPushButton* NewPushLikeBox(QWidget* parent, const char* text) {
  auto* box = new QPushButton(QString::fromUtf8(text), parent);
  box->setCheckable(true);
  box->setAutoDefault(false);
  return box;
}

QPushButton* NewButton(QWidget* parent, const char* text) {
  auto* button = new QPushButton(QString::fromUtf8(text), parent);
  // An auto-default button would act on Enter while it has the focus, but Enter does nothing in
  // this window.
  button->setAutoDefault(false);
  return button;
}

// Used as a patch of colour rather than a text box: it takes no typing and no focus, and
// ApplyColours gives it the same green for text and background.
QLineEdit* NewMarker(QWidget* parent) {
  auto* marker = new QLineEdit(parent);
  marker->setReadOnly(true);
  marker->setFrame(false);
  marker->setFocusPolicy(Qt::NoFocus);
  return marker;
}

// The local time as "%04d%02d%02d%02d%02d%02d".
std::string LocalTimeDigits(const LocalDateTime& now) {
  // Fourteen digits and the closing null fit easily. 5 March 2026 at 09:07:02 gives
  // 20260305090702; zero padding keeps each field in a fixed place, so the first eight characters
  // are the date.
  char digits[32];
  std::snprintf(digits, sizeof digits, "%04d%02d%02d%02d%02d%02d", now.date.year, now.date.month,
                now.date.day, now.hour, now.minute, now.second);
  return digits;
}

}  // namespace

// Members initialise in the order the header declares them, not the order of this list. services_
// must stay first, because env_, worker_, file_dialogs_ and inputs_ read it, and passwords_ must
// stay ahead of inputs_, which is handed it.
CKestruneDlg::CKestruneDlg(WindowServices services)
    : Dialog(nullptr, DialogFont(kMainWindowPointSize), 242, 122),
      services_(std::move(services)),
      env_(services_.env),
      worker_(services_.worker),
      file_dialogs_(services_.file_dialogs != nullptr ? *services_.file_dialogs
                                                      : SystemFileDialogs()),
      inputs_(passwords_, services_.masterKey) {
  setWindowTitle(QString::fromUtf8("ケストルーン暗号"));
  setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                 Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
  // Without this Qt delivers neither dragEnterEvent nor dropEvent to the window.
  setAcceptDrops(true);
  move(0, 0);
  CreateControls();
  ApplyColours();
  // Dereferences four control pointers that are null until CreateControls has run.
  context_ = std::make_unique<WindowWorkerContext>(bridge_, *fileCountBox_, *pathEdit_,
                                                   *fileProgress_, *overallProgress_);
  ConnectPasswordHandlers();
  // The mode boxes use clicked, not toggled: SetModeFromBox calls setChecked on the other box,
  // which emits toggled but not clicked, so one handler does not set off the other.
  connect(encryptBox_, &QPushButton::clicked, this, [this] { OnModeEncrypt(); });
  connect(decryptBox_, &QPushButton::clicked, this, [this] { OnModeDecrypt(); });
  connect(deadline_, &DeadlinePicker::changed, this, [this] { OnDeadlineChanged(); });
  connect(ControlAs<QPushButton>(ControlId::kExitButton), &QPushButton::clicked, this,
          [this] { OnCloseCommand(false); });
  connect(ControlAs<QPushButton>(ControlId::kMasterKeyButton), &QPushButton::clicked, this,
          [this] { OnMasterKeyButton(); });
  connect(ControlAs<QPushButton>(ControlId::kBrowseFiles), &QPushButton::clicked, this,
          [this] { OnBrowseFile(); });
  connect(ControlAs<QPushButton>(ControlId::kBrowseFolder), &QPushButton::clicked, this,
          [this] { OnBrowseFolder(); });
  connect(ControlAs<QPushButton>(ControlId::kRunButton), &QPushButton::clicked, this,
          [this] { OnRun(); });
  OnInitDialog();
}

// Defaulted here and not in the header, where WindowWorkerContext and StaticMessage are only
// forward-declared: unique_ptr needs the complete type to delete its object.
CKestruneDlg::~CKestruneDlg() = default;

// The numbers after each widget are x, y, width and height in dialog units. Some controls share
// the same space on purpose, and ApplyMode or OnInitDialog decides which of them is visible, so
// moving one means checking its counterpart.
void CKestruneDlg::CreateControls() {
  // The main window's controls, in tab order.
  AddControl(ControlId::kEncryptMarker, "encryptMarker", NewMarker(this), 5, 10, 6, 16);
  encryptBox_ = AddControl(ControlId::kEncryptMode, "encryptMode", NewPushLikeBox(this, "暗号化"),
                           14, 9, 40, 18);
  AddControl(ControlId::kDecryptMarker, "decryptMarker", NewMarker(this), 5, 29, 6, 16);
  decryptBox_ = AddControl(ControlId::kDecryptMode, "decryptMode", NewPushLikeBox(this, "復号化"),
                           14, 28, 40, 18);
  AddControl(ControlId::kUnnumbered, "modeGroup", new QGroupBox(this), 1, 0, 60, 52);
  AddControl(ControlId::kBrowseFiles, "browseFiles", NewButton(this, "ファイル参照"), 70, 9, 48,
             18);
  AddControl(ControlId::kBrowseFolder, "browseFolder", NewButton(this, "フォルダ参照"), 121, 9, 48,
             18);
  AddControl(ControlId::kFileCountLabel, "fileCountLabel",
             NewLabel(this, " ファイル数", Qt::AlignLeft | Qt::AlignVCenter, true), 171, 11, 33,
             14);
  fileCountBox_ =
      AddControl(ControlId::kFileCount, "fileCount", new QLineEdit(this), 204, 11, 28, 14);
  fileCountBox_->setReadOnly(true);
  fileCountBox_->setAlignment(Qt::AlignCenter);
  fileCountBox_->setFocusPolicy(Qt::NoFocus);
  pathEdit_ = AddControl(ControlId::kPathEdit, "pathEdit", new QLineEdit(this), 70, 30, 164, 14);
  // The box is the validator's parent, so the two are destroyed together.
  pathEdit_->setValidator(new ByteLimitValidator(env_, "UTF-8", kMaxTypedPathBytes, pathEdit_));
  AddControl(ControlId::kUnnumbered, "targetGroup", new QGroupBox(this), 63, 0, 177, 52);
  AddControl(ControlId::kPasswordCaption, "passwordCaption",
             NewLabel(this, "", Qt::AlignLeft | Qt::AlignVCenter, true), 6, 60, 55, 14);
  // In encrypt mode this button (62 to 96) and the password box (96 to 234) fill the row. The
  // decrypt box runs from 61 to 234 over both, so ApplyMode must not leave the two sets visible
  // together.
  autoGenerate_ = AddControl(ControlId::kAutoGenerate, "autoGenerate",
                             NewPushLikeBox(this, "自動生成"), 62, 59, 34, 14);
  encryptPasswordBox_ = AddControl(ControlId::kEncryptPassword, "encryptPassword",
                                   new QLineEdit(this), 96, 59, 138, 14);
  decryptPasswordBox_ = AddControl(ControlId::kDecryptPassword, "decryptPassword",
                                   new QLineEdit(this), 61, 59, 173, 14);
  AddControl(ControlId::kUnnumbered, "passwordGroup", new QGroupBox(this), 1, 50, 239, 40);
  AddControl(ControlId::kDeadlineLabel, "deadlineLabel",
             NewLabel(this, "復号化期限", Qt::AlignCenter, false), 6, 96, 41, 17);
  deadline_ =
      AddControl(ControlId::kDeadline, "deadline", new DeadlinePicker(this), 52, 96, 75, 17);
  AddControl(ControlId::kUnnumbered, "deadlineGroup", new QGroupBox(this), 1, 88, 131, 30);
  AddControl(ControlId::kMasterKeyButton, "masterKeyButton", NewButton(this, "マスターキー\n設定"),
             134, 93, 51, 24);
  AddControl(ControlId::kRunButton, "runButton", NewButton(this, "実行"), 188, 95, 49, 21);
  AddControl(ControlId::kExitButton, "exitButton", NewButton(this, "終了"), 58, 29, 6, 6);
  // Both bars lie within the master key button's area: the button spans 134 to 185, the bars 139
  // to 149 and 152 to 182. Whoever shows the button has to hide the bars.
  fileProgress_ =
      AddControl(ControlId::kFileProgress, "fileProgress", new QProgressBar(this), 139, 97, 10, 15);
  fileProgress_->setOrientation(Qt::Vertical);
  overallProgress_ = AddControl(ControlId::kOverallProgress, "overallProgress",
                                new QProgressBar(this), 152, 97, 30, 15);
  for (QProgressBar* bar : {fileProgress_, overallProgress_}) {
    bar->setRange(0, 100);
    bar->setValue(0);
    bar->setTextVisible(false);
  }
  clipboardBox_ = AddControl(
      ControlId::kClipboardCopy, "clipboardCopy",
      new QCheckBox(QString::fromUtf8("暗号化パスワード→クリップボード"), this), 57, 6, 8, 14);
  auto* ok =
      AddControl(ControlId::kOkButton, "okButton", new QPushButton("OK", this), 58, 19, 6, 6);
  ok->setDefault(true);
  AddControl(ControlId::kClipboardNotice, "clipboardNotice",
             NewLabel(this, "パスワードはクリップボードに複写されます",
                      Qt::AlignLeft | Qt::AlignVCenter, false),
             63, 77, 128, 8);
  // The group boxes frame, they never take the focus or cover the controls.
  for (QGroupBox* group : findChildren<QGroupBox*>()) group->lower();
}

void CKestruneDlg::ApplyColours() {
  const QColor black = FromColorRef(kBlack);
  const QColor white = FromColorRef(kWhite);
  const QColor light_grey = FromColorRef(kLightGrey);
  const QColor green = FromColorRef(kGreen);
  SetDialogBackground(light_grey);
  // Edit boxes.
  SetColours(ControlId::kPathEdit, {white, black});
  SetColours(ControlId::kEncryptPassword, {FromColorRef(kPasswordText), black});
  SetColours(ControlId::kDecryptPassword, {FromColorRef(kPasswordText), black});
  // Read-only edit boxes and static texts.
  SetColours(ControlId::kEncryptMarker, {green, green});
  SetColours(ControlId::kDecryptMarker, {green, green});
  SetColours(ControlId::kDeadlineLabel, {green, black});
  SetColours(ControlId::kFileCountLabel, {black, light_grey});
  SetColours(ControlId::kPasswordCaption, {FromColorRef(kCaptionText), black});
  SetColours(ControlId::kClipboardNotice, {white, light_grey});
  SetColours(ControlId::kFileCount, {FromColorRef(kCountText), light_grey});
  for (ControlId id : {ControlId::kEncryptMode, ControlId::kAutoGenerate, ControlId::kClipboardCopy,
                       ControlId::kDecryptMode}) {
    SetColours(id, {white, black});
  }
  // Push buttons keep their own face and text colours.
  // The bars' colours.
  for (auto [bar, colour] :
       {std::pair{fileProgress_, kFileBarColour}, std::pair{overallProgress_, kOverallBarColour}}) {
    // palette() gives a read-only reference, so a copy is changed and set back. Highlight is the
    // role Qt styles use for the filled part of a bar.
    QPalette palette = bar->palette();
    palette.setColor(QPalette::Highlight, FromColorRef(colour));
    bar->setPalette(palette);
  }
}

void CKestruneDlg::OnInitDialog() {
  setWindowIcon(services_.icon);
  ShowControl(ControlId::kOkButton, false);
  // Either the button or the bars may occupy the shared space: with a master key already set the
  // button goes, otherwise the bars do. OnCloseCommand can bring the button back later.
  if (services_.masterKey.set()) {
    ShowControl(ControlId::kMasterKeyButton, false);
  } else {
    ShowControl(ControlId::kFileProgress, false);
    ShowControl(ControlId::kOverallProgress, false);
  }
  ShowControl(ControlId::kExitButton, false);
  for (QLineEdit* box : {encryptPasswordBox_, decryptPasswordBox_}) {
    // Passwords are limited by their CP932 length, so a kanji uses two bytes of the allowance.
    // Each box gets a validator of its own, owned by that box.
    box->setValidator(new ByteLimitValidator(env_, "CP932", kMaxTypedPasswordBytes, box));
  }
  // setChecked does not emit clicked, so SetModeFromBox will not run here; runMode_ and ApplyMode
  // have to be brought into step by hand.
  encryptBox_->setChecked(true);
  runMode_ = RunMode::kEncrypt;
  decryptBox_->setChecked(false);
  ApplyMode();
  autoGenerate_->setChecked(false);
  clipboardBox_->setChecked(true);
  clipboardBox_->setVisible(false);
  deadline_->SetNoDate();
  inputs_.SetDeadline(kNoDeadline);
  // Keeps the date part of the fourteen digits: 20260305090702 becomes 20260305, the same form
  // OnDeadlineChanged gives a deadline.
  todayStamp_ = LocalTimeDigits(env_.Now()).substr(0, 8);
  inputs_.SetToday(todayStamp_);
  SetFileCountText("0");
  pathEdit_->setFocus();
  const QStringList& arguments = services_.arguments;
  // One argument is a path, two are a path and a password; any other number is ignored. The work
  // is left to a timer, so it starts from OnTimer and not while the window is still being
  // constructed.
  if (arguments.size() == 1) {
    pathEdit_->setText(arguments[0]);
    StartTimer(kTakePathTimer, 1);
  } else if (arguments.size() == 2) {
    pathEdit_->setText(arguments[0]);
    // The password goes into both boxes because the mode, and with it the visible box, can still
    // change before the run.
    encryptPasswordBox_->setText(arguments[1]);
    decryptPasswordBox_->setText(arguments[1]);
    StartTimer(kTakePathAndRunTimer, 1);
  }
}

// Brings the controls into line with runMode_ and can be called repeatedly. A mode other than
// encrypt or decrypt leaves them as they are. The deadline picker is disabled for decryption but
// stays in view, while the password controls are swapped.
void CKestruneDlg::ApplyMode() {
  if (runMode_ != RunMode::kEncrypt && runMode_ != RunMode::kDecrypt) return;
  const bool encrypt = runMode_ == RunMode::kEncrypt;
  ShowControl(ControlId::kEncryptMarker, encrypt);
  ShowControl(ControlId::kDecryptMarker, !encrypt);
  EnableControl(ControlId::kDeadline, encrypt);
  ControlAs<QLabel>(ControlId::kPasswordCaption)
      ->setText(QString::fromUtf8(encrypt ? kEncryptCaption : kDecryptCaption));
  ShowControl(ControlId::kEncryptPassword, encrypt);
  ShowControl(ControlId::kDecryptPassword, !encrypt);
  ShowControl(ControlId::kAutoGenerate, encrypt);
}

// The mode boxes are a pair that always shows one mode: `box` (standing for `mode`) decides,
// checked or not, and the other box takes the opposite state.
void CKestruneDlg::SetModeFromBox(QPushButton* box, RunMode mode) {
  const bool encrypt_box = box == encryptBox_;
  QPushButton* other = encrypt_box ? decryptBox_ : encryptBox_;
  const RunMode other_mode = encrypt_box ? RunMode::kDecrypt : RunMode::kEncrypt;
  // Clicking the box that is already down releases it: with encrypt active, a click on encrypt
  // reads false here, so decrypt is checked and runMode_ becomes kDecrypt. That way one box is
  // down after each click.
  const bool checked = box->isChecked();
  other->setChecked(!checked);
  runMode_ = checked ? mode : other_mode;
  ApplyMode();
}

void CKestruneDlg::OnModeEncrypt() { SetModeFromBox(encryptBox_, RunMode::kEncrypt); }

void CKestruneDlg::OnModeDecrypt() { SetModeFromBox(decryptBox_, RunMode::kDecrypt); }

// Passes the picker's date to inputs_ as eight digits, so 5 March 2026 becomes 20260305. An empty
// picker means no deadline.
void CKestruneDlg::OnDeadlineChanged() {
  const std::optional<QDate> date = deadline_->value();
  if (!date) {
    inputs_.SetDeadline(kNoDeadline);
    return;
  }
  // An invalid date leaves the earlier deadline in place, unlike an empty picker, which clears it.
  if (!date->isValid()) return;
  char stamp[16];
  std::snprintf(stamp, sizeof stamp, "%04d%02d%02d", date->year(), date->month(), date->day());
  inputs_.SetDeadline(stamp);
}

void CKestruneDlg::OnCloseCommand(bool escape_key) {
  // Tested before the increment: escapeCount_ starts at 1, four presses bring it to 5, and the
  // fifth finds the match, shows the button and moves the count to 6, past the test. The bars are
  // hidden because the button covers their space.
  if (escapeCount_ == kEscapeRevealCount) {
    ShowControl(ControlId::kMasterKeyButton, true);
    ShowControl(ControlId::kFileProgress, false);
    ShowControl(ControlId::kOverallProgress, false);
  }
  // Esc is counted but does not close the window, whether or not a worker is running.
  if (escape_key) {
    ++escapeCount_;
    return;
  }
  if (worker_.busy()) return;
  // Calls done() directly, because reject() is overridden to come back to this method.
  done(QDialog::Rejected);
}

void CKestruneDlg::keyPressEvent(QKeyEvent* event) {
  switch (event->key()) {
    // Caught before the base class sees it, since QDialog answers Esc with reject(), which here
    // would close the window instead of counting the press.
    case Qt::Key_Escape:
      OnCloseCommand(true);
      return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
      return;  // the hidden OK button's command does nothing
    default:
      Dialog::keyPressEvent(event);
  }
}

// Sends Qt's own cancel requests through the same busy check as the exit button.
void CKestruneDlg::reject() { OnCloseCommand(false); }

void CKestruneDlg::closeEvent(QCloseEvent* event) {
  // done() hides the window first; a close box or a window-manager close arrives visible.
  if (!isVisible()) {
    event->accept();
    return;
  }
  // The event is refused first and OnCloseCommand then decides. If a worker is busy the window
  // simply stays; if not, done() closes it.
  event->ignore();
  OnCloseCommand(false);
}

void CKestruneDlg::contextMenuEvent(QContextMenuEvent* event) {
  QMenu menu(this);
  QAction* about = menu.addAction(QString::fromUtf8(kAboutMenuText));
  about->setObjectName("aboutAction");
  // exec() returns null when the menu is dismissed without a choice, which does not match about.
  if (menu.exec(event->globalPos()) == about) ShowAboutBox();
}

void CKestruneDlg::ShowAboutBox() {
  CAboutDlg about(this, services_.icon);
  about.exec();
}

void CKestruneDlg::OnMasterKeyButton() {
  // The batch's watch disables the button; this also covers a click queued before it did.
  if (worker_.busy()) return;
  MasterKey dialog(
      this, MasterKeyServices{env_, services_.masterKey, services_.header_key, services_.icon,
                              services_.icon_svg, services_.diagnostics});
  // The result is not needed: MasterKey::accept puts the new key in force itself before the dialog
  // closes.
  dialog.exec();
}

// Takes a drag that carries at least one URL; whether they are local files is sorted out on the
// drop.
void CKestruneDlg::dragEnterEvent(QDragEnterEvent* event) {
  if (event->mimeData()->hasUrls()) event->acceptProposedAction();
}

void CKestruneDlg::dropEvent(QDropEvent* event) {
  std::vector<std::string> paths;
  for (const QUrl& url : event->mimeData()->urls()) {
    // Web links and other non-local URLs are skipped. A drop with nothing else in it is accepted
    // but starts nothing.
    if (url.isLocalFile()) paths.push_back(QFile::encodeName(url.toLocalFile()).toStdString());
  }
  event->acceptProposedAction();
  if (!paths.empty()) OnDropFiles(paths);
}

// Turns the box's text into the byte form used for file names on this system; SetPathBoxText is
// the reverse. Path strings should pass through this pair so that both directions use the same
// encoding.
std::string CKestruneDlg::PathBoxText() const {
  return QFile::encodeName(pathEdit_->text()).toStdString();
}

void CKestruneDlg::SetPathBoxText(const std::string& path) {
  pathEdit_->setText(QFile::decodeName(QByteArray::fromStdString(path)));
}

void CKestruneDlg::SetFileCountText(const QString& text) { fileCountBox_->setText(text); }

}  // namespace kestrune::ui
