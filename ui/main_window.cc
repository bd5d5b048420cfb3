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

constexpr std::uint32_t kBlack = 0x000000;
constexpr std::uint32_t kWhite = 0xFFFFFF;
constexpr std::uint32_t kLightGrey = 0xC8C8C8;
constexpr std::uint32_t kGreen = 0x00FF00;
constexpr std::uint32_t kPasswordText = 0x585858;
constexpr std::uint32_t kCaptionText = 0xE1E100;
constexpr std::uint32_t kCountText = 0xFF0000;
constexpr std::uint32_t kFileBarColour = 0x3C0000;
constexpr std::uint32_t kOverallBarColour = 0x003C00;

constexpr int kMaxTypedPathBytes = 256;
constexpr char kAboutMenuText[] = "バージョン情報 Kestrune(&A)...";
constexpr char kEncryptCaption[] = "  暗号化パスワード";
constexpr char kDecryptCaption[] = "  復号化パスワード";

QLabel* NewLabel(QWidget* parent, const char* text, Qt::Alignment alignment, bool static_edge) {
  auto* label = new QLabel(QString::fromUtf8(text), parent);
  label->setAlignment(alignment);
  if (static_edge) label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  return label;
}

QPushButton* NewPushLikeBox(QWidget* parent, const char* text) {
  auto* box = new QPushButton(QString::fromUtf8(text), parent);
  box->setCheckable(true);
  box->setAutoDefault(false);
  return box;
}

QPushButton* NewButton(QWidget* parent, const char* text) {
  auto* button = new QPushButton(QString::fromUtf8(text), parent);
  button->setAutoDefault(false);
  return button;
}

QLineEdit* NewMarker(QWidget* parent) {
  auto* marker = new QLineEdit(parent);
  marker->setReadOnly(true);
  marker->setFrame(false);
  marker->setFocusPolicy(Qt::NoFocus);
  return marker;
}

// The local time as "%04d%02d%02d%02d%02d%02d".
std::string LocalTimeDigits(const LocalDateTime& now) {
  char digits[32];
  std::snprintf(digits, sizeof digits, "%04d%02d%02d%02d%02d%02d", now.date.year, now.date.month,
                now.date.day, now.hour, now.minute, now.second);
  return digits;
}

}  // namespace

CKestruneDlg::CKestruneDlg(WindowServices services)
    : Dialog(nullptr, DialogFont(9), 242, 122),
      services_(std::move(services)),
      env_(services_.env),
      worker_(services_.worker),
      file_dialogs_(services_.file_dialogs != nullptr ? *services_.file_dialogs
                                                      : SystemFileDialogs()),
      inputs_(passwords_, services_.masterKey) {
  setWindowTitle(QString::fromUtf8("ケストルーン暗号"));
  setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                 Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
  setAcceptDrops(true);
  move(0, 0);
  CreateControls();
  ApplyColours();
  context_ = std::make_unique<WindowWorkerContext>(bridge_, *fileCountBox_, *pathEdit_,
                                                   *fileProgress_, *overallProgress_);
  ConnectPasswordHandlers();
  connect(encryptBox_, &QPushButton::clicked, this, [this] { OnModeEncrypt(); });
  connect(decryptBox_, &QPushButton::clicked, this, [this] { OnModeDecrypt(); });
  connect(deadline_, &DeadlinePicker::changed, this, [this] { OnDeadlineChanged(); });
  connect(ControlAs<QPushButton>(1008), &QPushButton::clicked, this,
          [this] { OnCloseCommand(false); });
  connect(ControlAs<QPushButton>(1005), &QPushButton::clicked, this,
          [this] { OnMasterKeyButton(); });
  connect(ControlAs<QPushButton>(1006), &QPushButton::clicked, this, [this] { OnBrowseFile(); });
  connect(ControlAs<QPushButton>(1007), &QPushButton::clicked, this,
          [this] { OnBrowseFolder(); });
  connect(ControlAs<QPushButton>(1009), &QPushButton::clicked, this, [this] { OnRun(); });
  OnInitDialog();
}

CKestruneDlg::~CKestruneDlg() = default;

void CKestruneDlg::CreateControls() {
  // Dialog 102, in tab order.
  AddControl(1014, "encryptMarker", NewMarker(this), 5, 10, 6, 16);
  encryptBox_ = AddControl(1000, "encryptMode", NewPushLikeBox(this, "暗号化"), 14, 9, 40, 18);
  AddControl(1018, "decryptMarker", NewMarker(this), 5, 29, 6, 16);
  decryptBox_ = AddControl(1003, "decryptMode", NewPushLikeBox(this, "復号化"), 14, 28, 40, 18);
  AddControl(-1, "modeGroup", new QGroupBox(this), 1, 0, 60, 52);
  AddControl(1006, "browseFiles", NewButton(this, "ファイル参照"), 70, 9, 48, 18);
  AddControl(1007, "browseFolder", NewButton(this, "フォルダ参照"), 121, 9, 48, 18);
  AddControl(1022, "fileCountLabel",
             NewLabel(this, " ファイル数", Qt::AlignLeft | Qt::AlignVCenter, true), 171, 11, 33,
             14);
  fileCountBox_ = AddControl(1010, "fileCount", new QLineEdit(this), 204, 11, 28, 14);
  fileCountBox_->setReadOnly(true);
  fileCountBox_->setAlignment(Qt::AlignCenter);
  fileCountBox_->setFocusPolicy(Qt::NoFocus);
  pathEdit_ = AddControl(1011, "pathEdit", new QLineEdit(this), 70, 30, 164, 14);
  pathEdit_->setValidator(new ByteLimitValidator(env_, "UTF-8", kMaxTypedPathBytes, pathEdit_));
  AddControl(-1, "targetGroup", new QGroupBox(this), 63, 0, 177, 52);
  AddControl(1024, "passwordCaption", NewLabel(this, "", Qt::AlignLeft | Qt::AlignVCenter, true),
             6, 60, 55, 14);
  autoGenerate_ = AddControl(1001, "autoGenerate", NewPushLikeBox(this, "自動生成"), 62, 59, 34, 14);
  encryptPasswordBox_ = AddControl(1012, "encryptPassword", new QLineEdit(this), 96, 59, 138, 14);
  decryptPasswordBox_ = AddControl(1013, "decryptPassword", new QLineEdit(this), 61, 59, 173, 14);
  AddControl(-1, "passwordGroup", new QGroupBox(this), 1, 50, 239, 40);
  AddControl(1021, "deadlineLabel", NewLabel(this, "復号化期限", Qt::AlignCenter, false), 6, 96, 41,
             17);
  deadline_ = AddControl(1004, "deadline", new DeadlinePicker(this), 52, 96, 75, 17);
  AddControl(-1, "deadlineGroup", new QGroupBox(this), 1, 88, 131, 30);
  AddControl(1005, "masterKeyButton", NewButton(this, "マスターキー\n設定"), 134, 93, 51, 24);
  AddControl(1009, "runButton", NewButton(this, "実行"), 188, 95, 49, 21);
  AddControl(1008, "exitButton", NewButton(this, "終了"), 58, 29, 6, 6);
  fileProgress_ = AddControl(1015, "fileProgress", new QProgressBar(this), 139, 97, 10, 15);
  fileProgress_->setOrientation(Qt::Vertical);
  overallProgress_ = AddControl(1016, "overallProgress", new QProgressBar(this), 152, 97, 30, 15);
  for (QProgressBar* bar : {fileProgress_, overallProgress_}) {
    bar->setRange(0, 100);
    bar->setValue(0);
    bar->setTextVisible(false);
  }
  clipboardBox_ = AddControl(1002, "clipboardCopy",
                             new QCheckBox(QString::fromUtf8("暗号化パスワード→クリップボード"), this),
                             57, 6, 8, 14);
  auto* ok = AddControl(1, "okButton", new QPushButton("OK", this), 58, 19, 6, 6);
  ok->setDefault(true);
  AddControl(1017, "clipboardNotice",
             NewLabel(this, "パスワードはクリップボードに複写されます", Qt::AlignLeft | Qt::AlignVCenter,
                      false),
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
  SetColours(1011, {white, black});
  SetColours(1012, {FromColorRef(kPasswordText), black});
  SetColours(1013, {FromColorRef(kPasswordText), black});
  // Read-only edit boxes and static texts.
  SetColours(1014, {green, green});
  SetColours(1018, {green, green});
  SetColours(1021, {green, black});
  SetColours(1022, {black, light_grey});
  SetColours(1024, {FromColorRef(kCaptionText), black});
  SetColours(1017, {white, light_grey});
  SetColours(1010, {FromColorRef(kCountText), light_grey});
  for (int id : {1000, 1001, 1002, 1003}) SetColours(id, {white, black});
  // Push buttons keep their own face and text colours.
  // The bars' colours.
  for (auto [bar, colour] :
       {std::pair{fileProgress_, kFileBarColour}, std::pair{overallProgress_, kOverallBarColour}}) {
    QPalette palette = bar->palette();
    palette.setColor(QPalette::Highlight, FromColorRef(colour));
    bar->setPalette(palette);
  }
}

void CKestruneDlg::OnInitDialog() {
  setWindowIcon(services_.icon);
  ShowControl(1, false);
  if (services_.masterKey.set()) {
    ShowControl(1005, false);
  } else {
    ShowControl(1015, false);
    ShowControl(1016, false);
  }
  ShowControl(1008, false);
  for (QLineEdit* box : {encryptPasswordBox_, decryptPasswordBox_}) {
    box->setValidator(new ByteLimitValidator(env_, "CP932", kMaxTypedPasswordBytes, box));
  }
  encryptBox_->setChecked(true);
  runMode_ = RunMode::kEncrypt;
  decryptBox_->setChecked(false);
  ApplyMode();
  autoGenerate_->setChecked(false);
  clipboardBox_->setChecked(true);
  clipboardBox_->setVisible(false);
  deadline_->SetNoDate();
  inputs_.SetDeadline(kNoDeadline);
  todayStamp_ = LocalTimeDigits(env_.Now()).substr(0, 8);
  inputs_.SetToday(todayStamp_);
  SetFileCountText("0");
  pathEdit_->setFocus();
  const QStringList& arguments = services_.arguments;
  if (arguments.size() == 1) {
    pathEdit_->setText(arguments[0]);
    StartTimer(kTakePathTimer, 1);
  } else if (arguments.size() == 2) {
    pathEdit_->setText(arguments[0]);
    encryptPasswordBox_->setText(arguments[1]);
    decryptPasswordBox_->setText(arguments[1]);
    StartTimer(kTakePathAndRunTimer, 1);
  }
}

void CKestruneDlg::ApplyMode() {
  if (runMode_ != RunMode::kEncrypt && runMode_ != RunMode::kDecrypt) return;
  const bool encrypt = runMode_ == RunMode::kEncrypt;
  ShowControl(1014, encrypt);
  ShowControl(1018, !encrypt);
  EnableControl(1004, encrypt);
  ControlAs<QLabel>(1024)->setText(QString::fromUtf8(encrypt ? kEncryptCaption : kDecryptCaption));
  ShowControl(1012, encrypt);
  ShowControl(1013, !encrypt);
  ShowControl(1001, encrypt);
}

// The mode boxes are a pair that always shows one mode: `box` (standing for `mode`) decides,
// checked or not, and the other box takes the opposite state.
void CKestruneDlg::SetModeFromBox(QPushButton* box, RunMode mode) {
  const bool encrypt_box = box == encryptBox_;
  QPushButton* other = encrypt_box ? decryptBox_ : encryptBox_;
  const RunMode other_mode = encrypt_box ? RunMode::kDecrypt : RunMode::kEncrypt;
  const bool checked = box->isChecked();
  other->setChecked(!checked);
  runMode_ = checked ? mode : other_mode;
  ApplyMode();
}

void CKestruneDlg::OnModeEncrypt() { SetModeFromBox(encryptBox_, RunMode::kEncrypt); }

void CKestruneDlg::OnModeDecrypt() { SetModeFromBox(decryptBox_, RunMode::kDecrypt); }

void CKestruneDlg::OnDeadlineChanged() {
  const std::optional<QDate> date = deadline_->value();
  if (!date) {
    inputs_.SetDeadline(kNoDeadline);
    return;
  }
  if (!date->isValid()) return;
  char stamp[16];
  std::snprintf(stamp, sizeof stamp, "%04d%02d%02d", date->year(), date->month(), date->day());
  inputs_.SetDeadline(stamp);
}

void CKestruneDlg::OnCloseCommand(bool escape_key) {
  if (escapeCount_ == kEscapeRevealCount) {
    ShowControl(1005, true);
    ShowControl(1015, false);
    ShowControl(1016, false);
  }
  if (escape_key) {
    ++escapeCount_;
    return;
  }
  if (worker_.busy()) return;
  done(QDialog::Rejected);
}

void CKestruneDlg::keyPressEvent(QKeyEvent* event) {
  switch (event->key()) {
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

void CKestruneDlg::reject() { OnCloseCommand(false); }

void CKestruneDlg::closeEvent(QCloseEvent* event) {
  // done() hides the window first; a close box or a window-manager close arrives visible.
  if (!isVisible()) {
    event->accept();
    return;
  }
  event->ignore();
  OnCloseCommand(false);
}

void CKestruneDlg::contextMenuEvent(QContextMenuEvent* event) {
  QMenu menu(this);
  QAction* about = menu.addAction(QString::fromUtf8(kAboutMenuText));
  about->setObjectName("aboutAction");
  if (menu.exec(event->globalPos()) == about) ShowAboutBox();
}

void CKestruneDlg::ShowAboutBox() {
  CAboutDlg about(this, services_.icon);
  about.exec();
}

void CKestruneDlg::OnMasterKeyButton() {
  // The batch's watch disables the button; this also covers a click queued before it did.
  if (worker_.busy()) return;
  MasterKey dialog(this, MasterKeyServices{env_, services_.masterKey, services_.header_key,
                                           services_.icon, services_.icon_svg,
                                           services_.diagnostics});
  dialog.exec();
}

void CKestruneDlg::dragEnterEvent(QDragEnterEvent* event) {
  if (event->mimeData()->hasUrls()) event->acceptProposedAction();
}

void CKestruneDlg::dropEvent(QDropEvent* event) {
  std::vector<std::string> paths;
  for (const QUrl& url : event->mimeData()->urls()) {
    if (url.isLocalFile()) paths.push_back(QFile::encodeName(url.toLocalFile()).toStdString());
  }
  event->acceptProposedAction();
  if (!paths.empty()) OnDropFiles(paths);
}

std::string CKestruneDlg::PathBoxText() const {
  return QFile::encodeName(pathEdit_->text()).toStdString();
}

void CKestruneDlg::SetPathBoxText(const std::string& path) {
  pathEdit_->setText(QFile::decodeName(QByteArray::fromStdString(path)));
}

void CKestruneDlg::SetFileCountText(const QString& text) { fileCountBox_->setText(text); }

}  // namespace kestrune::ui
