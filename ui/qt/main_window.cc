/*
 * Turns Qt events on the main window into calls on logic_ and carries out on the widgets what
 * logic_ asks for, converting between QString and UTF-8 or file-name bytes on the way.
 * Construction has a fixed order: controls, colours, signal connections, then the logic's start,
 * because the logic's calls use what the earlier steps set up. Esc, the cancel command and a close
 * box only ask the logic to close; EndWindow is where the dialog is actually ended. File picks,
 * notices and the smaller dialogs block and then return to the logic.
 */
#include "ui/qt/main_window.h"

#include <QCheckBox>
#include <QClipboard>
#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QDateEdit>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QProgressBar>
#include <QPushButton>
#include <QUrl>

#include "keys/password_buffers.h"
#include "texts/text_catalogue.h"
#include "ui/qt/about_box.h"
#include "ui/qt/deadline_picker.h"
#include "ui/qt/file_dialogs.h"
#include "ui/qt/master_key_dialog.h"
#include "ui/qt/notice_popup.h"
#include "ui/qt/typed_limit_validator.h"
#include "ui/window/window_colours.h"

namespace kestrune::ui {
namespace {

QString Utf8(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace

// Members are initialised in their declared order, so services_ is filled before file_dialogs_ and
// logic_ read it. Only the arguments are moved out of it; RunMasterKeyDialog and RunAboutBox read
// the header key and the icons from services_ later, so those must stay in place.
CKestruneDlg::CKestruneDlg(WindowServices services)
    : Dialog(nullptr, kMainWindowLayout),
      services_(std::move(services)),
      file_dialogs_(services_.file_dialogs != nullptr ? *services_.file_dialogs
                                                      : SystemFileDialogs()),
      logic_(*this, MainWindowSettings{services_.env, services_.worker, services_.masterKey,
                                       services_.header_key, std::move(services_.arguments),
                                       services_.diagnostics, services_.open_handoff}) {
  setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                 Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
  setAcceptDrops(true);
  move(0, 0);
  SetIcon(services_.icon);
  SetUpControls();
  ApplyColours();
  ConnectEvents();
  // Comes last because the logic may now call back: SetDeadlineNone and Deadline use deadline_
  // without a null check, and a text change in a password box is already reported as
  // OnTextChanged.
  logic_.OnInitDialog();
}

CKestruneDlg::~CKestruneDlg() = default;

// What the layout does not say: the typed texts' limits.
void CKestruneDlg::SetUpControls() {
  auto* path_edit = ControlAs<QLineEdit>(ControlId::kPathEdit);
  path_edit->setValidator(new TypedLimitValidator(
      services_.env, {TypedMeasure::kWidth, kMaxTypedPathWidth}, path_edit));
  encrypt_password_box_ = ControlAs<QLineEdit>(ControlId::kEncryptPassword);
  for (QLineEdit* box :
       {encrypt_password_box_, ControlAs<QLineEdit>(ControlId::kDecryptPassword)}) {
    box->setValidator(new TypedLimitValidator(
        services_.env, {TypedMeasure::kCp932Bytes, kMaxTypedPasswordBytes}, box));
  }
  deadline_ = ControlAs<DeadlinePicker>(ControlId::kDeadline);
}

// Each control takes the answer the window gives to the colour query it would make: editable
// edit boxes as edits, read-only edit boxes, static texts and check boxes as statics. Push
// buttons keep their own face and text colours.
void CKestruneDlg::ApplyColours() {
  SetDialogBackground(
      QColorOf(MainWindowColour(ControlId::kUnnumbered, ColourQuery::kDialog).brush));
  for (int value : ControlValues()) {
    const auto id = static_cast<ControlId>(value);
    QWidget* control = Control(id);
    std::optional<ColourQuery> query;
    if (auto* edit = qobject_cast<QLineEdit*>(control)) {
      // Read once, at construction: a box made read-only later keeps its edit colours until they
      // are set again.
      query = edit->isReadOnly() ? ColourQuery::kStatic : ColourQuery::kEdit;
    } else if (qobject_cast<QLabel*>(control) != nullptr ||
               qobject_cast<QCheckBox*>(control) != nullptr) {
      query = ColourQuery::kStatic;
    } else if (auto* button = qobject_cast<QPushButton*>(control)) {
      if (button->isCheckable()) query = ColourQuery::kStatic;  // check boxes drawn push-like
    }
    // A control that matches no case, such as a progress bar or a push button that is not
    // checkable, has no query and is left alone.
    if (query) SetColours(id, MainWindowColour(id, *query));
  }
  for (auto [id, colour] : {std::pair{ControlId::kFileProgress, kFileBarColour},
                            std::pair{ControlId::kOverallProgress, kOverallBarColour}}) {
    QWidget* bar = Control(id);
    // Changing a copy of the bar's palette keeps its other colour roles as they were.
    QPalette palette = bar->palette();
    palette.setColor(QPalette::Highlight, QColorOf(colour));
    bar->setPalette(palette);
  }
}

void CKestruneDlg::ConnectEvents() {
  // clicked fires for the user and for click(), but not for setChecked(), so a SetChecked call
  // from the logic does not come back as a command. id is captured by value because the loop
  // variable is gone by the time a button is pressed.
  for (ControlId id : {ControlId::kEncryptMode, ControlId::kDecryptMode, ControlId::kAutoGenerate,
                       ControlId::kMasterKeyButton, ControlId::kBrowseFiles,
                       ControlId::kBrowseFolder, ControlId::kExitButton, ControlId::kRunButton}) {
    connect(ControlAs<QPushButton>(id), &QPushButton::clicked, this,
            [this, id] { logic_.OnCommand(id); });
  }
  connect(ControlAs<QCheckBox>(ControlId::kClipboardCopy), &QCheckBox::clicked, this,
          [this] { logic_.OnCommand(ControlId::kClipboardCopy); });
  for (ControlId id : {ControlId::kEncryptPassword, ControlId::kDecryptPassword}) {
    // Unlike clicked, textChanged also fires when setText() changes the text, so a password the
    // logic writes through SetControlText is reported back to it.
    connect(ControlAs<QLineEdit>(id), &QLineEdit::textChanged, this,
            [this, id] { logic_.OnTextChanged(id); });
  }
  encrypt_password_box_->installEventFilter(this);
  connect(deadline_, &DeadlinePicker::changed, this, [this] { logic_.OnDeadlineChanged(); });
}

// The filter only reports the lost focus; the base class's answer still decides whether the box
// receives the event.
bool CKestruneDlg::eventFilter(QObject* watched, QEvent* event) {
  if (watched == encrypt_password_box_ && event->type() == QEvent::FocusOut) {
    logic_.OnFocusLost(ControlId::kEncryptPassword);
  }
  return Dialog::eventFilter(watched, event);
}

void CKestruneDlg::OnTimer(int id) { logic_.OnTimer(static_cast<WindowTimer>(id)); }

// Takes Esc and Enter before QDialog can, which would otherwise reject the dialog or press its
// default button. Esc passes true to OnCloseCommand, while reject() and closeEvent() pass false,
// so the logic can tell them apart.
void CKestruneDlg::keyPressEvent(QKeyEvent* event) {
  switch (event->key()) {
    case Qt::Key_Escape:
      logic_.OnCloseCommand(true);
      return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
      logic_.OnCommand(ControlId::kOkButton);
      return;
    default:
      Dialog::keyPressEvent(event);
  }
}

// The base class is not called, so the window stays open until the logic calls EndWindow.
void CKestruneDlg::reject() { logic_.OnCloseCommand(false); }

void CKestruneDlg::closeEvent(QCloseEvent* event) {
  // done() hides the window first; a close box or a window-manager close arrives visible.
  if (!isVisible()) {
    event->accept();
    return;
  }
  // Ignoring the event keeps Qt from closing the window by itself; the logic decides, and closes
  // it through EndWindow.
  event->ignore();
  logic_.OnCloseCommand(false);
}

void CKestruneDlg::contextMenuEvent(QContextMenuEvent* event) {
  QMenu menu(this);
  QAction* about = menu.addAction(QString::fromUtf8(Text(TextId::kAboutMenuText)));
  about->setObjectName("aboutAction");
  // exec() blocks until the menu closes and returns null when it is dismissed, which does not
  // match about.
  if (menu.exec(event->globalPos()) == about) logic_.OnAboutCommand();
}

void CKestruneDlg::dragEnterEvent(QDragEnterEvent* event) {
  if (event->mimeData()->hasUrls()) event->acceptProposedAction();
}

// The drag is accepted for URLs of any kind, and the sorting happens here. Two local files dropped
// with one web address hand over two paths; a web address alone hands over nothing and the logic
// is not called.
void CKestruneDlg::dropEvent(QDropEvent* event) {
  std::vector<std::string> paths;
  for (const QUrl& url : event->mimeData()->urls()) {
    if (url.isLocalFile()) paths.push_back(QFile::encodeName(url.toLocalFile()).toStdString());
  }
  event->acceptProposedAction();
  if (!paths.empty()) logic_.OnDropFiles(paths);
}

// A missing control, or one that is no edit box, label or button, leaves the text null rather than
// failing.
std::string CKestruneDlg::ControlText(ControlId id) const {
  QWidget* control = Control(id);
  QString text;
  if (auto* edit = qobject_cast<QLineEdit*>(control)) {
    text = edit->text();
  } else if (auto* label = qobject_cast<QLabel*>(control)) {
    text = label->text();
  } else if (auto* button = qobject_cast<QAbstractButton*>(control)) {
    text = button->text();
  }
  return ControlTextUtf8(text);
}

void CKestruneDlg::SetControlText(ControlId id, std::string_view text) {
  QWidget* control = Control(id);
  if (auto* edit = qobject_cast<QLineEdit*>(control)) {
    edit->setText(Utf8(text));
  } else if (auto* label = qobject_cast<QLabel*>(control)) {
    label->setText(Utf8(text));
  } else if (auto* button = qobject_cast<QAbstractButton*>(control)) {
    button->setText(Utf8(text));
  }
}

void CKestruneDlg::EnableControl(ControlId id, bool enabled) { Dialog::EnableControl(id, enabled); }

void CKestruneDlg::ShowControl(ControlId id, bool shown) { Dialog::ShowControl(id, shown); }

bool CKestruneDlg::IsChecked(ControlId id) const {
  // The mode buttons are QPushButtons and the clipboard box is a QCheckBox; their common base
  // class serves both.
  auto* box = ControlAs<QAbstractButton>(id);
  return box != nullptr && box->isChecked();
}

void CKestruneDlg::SetChecked(ControlId id, bool checked) {
  if (auto* box = ControlAs<QAbstractButton>(id)) box->setChecked(checked);
}

void CKestruneDlg::FocusControl(ControlId id) {
  if (QWidget* control = Control(id)) control->setFocus();
}

void CKestruneDlg::SetProgress(ControlId id, int position) {
  if (auto* bar = ControlAs<QProgressBar>(id)) bar->setValue(position);
}

// Disabling the window blocks its child widgets too. A control that was disabled on its own
// account stays disabled when the window is enabled again.
void CKestruneDlg::EnableWindowInput(bool enabled) { setEnabled(enabled); }

void CKestruneDlg::SetDeadlineNone() { deadline_->SetNoDate(); }

// Three outcomes: no date set gives a default PickedDeadline, a date that is set but invalid gives
// kError, and a valid one is copied as year, month and day.
PickedDeadline CKestruneDlg::Deadline() const {
  const std::optional<QDate> date = deadline_->value();
  if (!date) return {};
  if (!date->isValid()) return {PickedDeadline::Kind::kError, {}};
  return {PickedDeadline::Kind::kDate, LocalDate{date->year(), date->month(), date->day()}};
}

void CKestruneDlg::MessageBoxOk(std::string_view text) { ui::MessageBoxOk(this, Utf8(text)); }

// Each slot keeps its own popup, made at the first showing and reused afterwards. The message must
// be set before DoModal, which reads it and returns only when the popup has closed.
void CKestruneDlg::ShowNotice(NoticeSlot slot, const NoticeRequest& request) {
  std::unique_ptr<StaticMessage>& notice = slot == NoticeSlot::kRun ? runNotice_ : selectionNotice_;
  if (!notice) notice = std::make_unique<StaticMessage>(this);
  notice->SetMessage(request);
  notice->DoModal();
}

std::optional<std::vector<std::string>> CKestruneDlg::PickFiles() {
  const std::optional<QStringList> picked = file_dialogs_.PickFiles(this);
  if (!picked) return std::nullopt;
  std::vector<std::string> names;
  for (const QString& name : *picked) names.push_back(QFile::encodeName(name).toStdString());
  return names;
}

std::string CKestruneDlg::PickFolder(std::string_view title) {
  // A cancelled pick is an empty text and stays an empty string after encoding.
  return QFile::encodeName(file_dialogs_.PickFolder(Utf8(title))).toStdString();
}

// The dialog gets the key in force by reference, so no result is read from exec().
void CKestruneDlg::RunMasterKeyDialog() {
  MasterKey dialog(this,
                   MasterKeyServices{services_.env, services_.masterKey, services_.header_key,
                                     services_.icon, services_.icon_svg, services_.diagnostics});
  dialog.exec();
}

void CKestruneDlg::RunAboutBox() {
  CAboutDlg about(this, services_.icon);
  about.exec();
}

void CKestruneDlg::CopyToClipboard(std::string_view text) {
  QClipboard* clipboard = QGuiApplication::clipboard();
  if (clipboard == nullptr) return;
  // A password: the text stays for the user to paste, marked so that clipboard managers
  // keep it out of their history.
  auto* data = new QMimeData;
  data->setText(Utf8(text));
  data->setData(QStringLiteral("x-kde-passwordManagerHint"), QByteArrayLiteral("secret"));
  // The clipboard takes ownership of data, so it must not be deleted here.
  clipboard->setMimeData(data);
}

// Calls done() and not reject(), which is overridden above and would only ask the logic to close
// again.
void CKestruneDlg::EndWindow() { done(QDialog::Rejected); }

}  // namespace kestrune::ui
