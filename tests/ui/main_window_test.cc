// The main window driven through its real widgets on the offscreen platform: that each kind
// of control and event reaches the window's logic and the logic's calls reach the right
// widget (its state when it opens, the mode buttons, the picker, Esc and the close box, the
// password boxes and the system clipboard, a real drop, the file and folder dialogs, the
// notice, the context menu), that every caption fits, and the command line. The rules behind
// them are checked once on the logic through the fake host.
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDateEdit>
#include <QElapsedTimer>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QSet>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTest>
#include <QTimer>
#include <QUrl>

#include "tests/support/scoped_language.h"
#include "tests/support/test_keys.h"
#include "tests/ui/window_harness.h"
#include "texts/language_choice.h"
#include "texts/text_catalogue.h"
#include "ui/qt/about_box.h"
#include "ui/qt/deadline_picker.h"
#include "ui/qt/master_key_dialog.h"
#include "ui/qt/notice_popup.h"

namespace kestrune::ui::testing {
namespace {

// What `xclip -selection clipboard ARGUMENTS` prints. This thread's event loop keeps running
// meanwhile: it is the one that answers xclip's request for the window's clipboard.
QByteArray XclipOutput(QStringList arguments) {
  arguments.prepend("clipboard");
  arguments.prepend("-selection");
  QProcess xclip;
  xclip.start("xclip", arguments);
  QElapsedTimer clock;
  clock.start();
  while (xclip.state() != QProcess::NotRunning && clock.elapsed() < 10000) QTest::qWait(20);
  if (xclip.state() != QProcess::NotRunning) xclip.kill();
  return xclip.readAllStandardOutput();
}

}  // namespace

using kestrune::testing::Bytes;
using kestrune::testing::WriteFile;

class MainWindowTest : public QObject {
  Q_OBJECT

 private slots:
  void cleanup() { CancelModalWatches(); }

  void OpensWithoutMasterKeyShowingTheButtonAndNoBars() {
    WindowHarness harness;
    CKestruneDlg& window = harness.Open();
    QCOMPARE(window.windowTitle(), QString::fromUtf8("ケストルーン暗号"));
    QVERIFY(harness.Find<QPushButton>("masterKeyButton")->isVisible());
    QVERIFY(!harness.Find<QProgressBar>("fileProgress")->isVisible());
    QVERIFY(!harness.Find<QProgressBar>("overallProgress")->isVisible());
    QVERIFY(!harness.Find<QPushButton>("okButton")->isVisible());
    QVERIFY(!harness.Find<QPushButton>("exitButton")->isVisible());
    QVERIFY(!harness.Find<QCheckBox>("clipboardCopy")->isVisible());
    QVERIFY(harness.Find<QCheckBox>("clipboardCopy")->isChecked());
    QCOMPARE(harness.Find<QLineEdit>("fileCount")->text(), QString("0"));
    QCOMPARE(window.run_mode(), RunMode::kEncrypt);
    QCOMPARE(window.deadlineStamp(), std::string("99991231"));
    QCOMPARE(QApplication::focusWidget(), harness.Find<QLineEdit>("pathEdit"));
  }

  void OpensWithMasterKeyShowingTheBarsAndNoButton() {
    WindowHarness harness;
    harness.masterKey.Set(SecretText("master"));
    harness.Open();
    QVERIFY(!harness.Find<QPushButton>("masterKeyButton")->isVisible());
    QVERIFY(harness.Find<QProgressBar>("fileProgress")->isVisible());
    QVERIFY(harness.Find<QProgressBar>("overallProgress")->isVisible());
  }

  void ControlsTakeTheColoursOfTheTables() {
    WindowHarness harness;
    CKestruneDlg& window = harness.Open();
    auto text = [&](const char* name) {
      return window.findChild<QWidget*>(name)->palette().color(QPalette::WindowText);
    };
    auto brush = [&](const char* name) {
      return window.findChild<QWidget*>(name)->palette().color(QPalette::Window);
    };
    const QColor black(0, 0, 0), light_grey(200, 200, 200), green(0, 255, 0);
    QCOMPARE(window.palette().color(QPalette::Window), light_grey);
    QCOMPARE(text("passwordCaption"), QColor(0, 225, 225));
    QCOMPARE(brush("passwordCaption"), black);
    QCOMPARE(text("fileCount"), QColor(0, 0, 255));
    QCOMPARE(brush("fileCount"), light_grey);
    QCOMPARE(text("fileCountLabel"), black);
    QCOMPARE(text("deadlineLabel"), green);
    QCOMPARE(brush("encryptMarker"), green);
    QCOMPARE(window.findChild<QWidget*>("encryptPassword")->palette().color(QPalette::Text),
             QColor(88, 88, 88));
    QCOMPARE(window.findChild<QWidget*>("pathEdit")->palette().color(QPalette::Base), black);
    QCOMPARE(window.findChild<QWidget*>("fileProgress")->palette().color(QPalette::Highlight),
             QColor(0, 0, 60));
    QCOMPARE(window.findChild<QWidget*>("overallProgress")->palette().color(QPalette::Highlight),
             QColor(0, 60, 0));
  }

  void TodayComesFromTheClock() {
    WindowHarness harness;
    harness.env.faults().today = LocalDate{2026, 3, 9};
    CKestruneDlg& window = harness.Open();
    QCOMPARE(window.todayStamp(), std::string("20260309"));
  }

  // Either button, checked or not, reaches the logic, and the pair shows what it decides.
  void ClickingEitherModeButtonReachesTheLogic() {
    WindowHarness harness;
    CKestruneDlg& window = harness.Open();
    auto* encrypt = harness.Find<QPushButton>("encryptMode");
    auto* decrypt = harness.Find<QPushButton>("decryptMode");
    auto* caption = harness.Find<QLabel>("passwordCaption");
    QCOMPARE(caption->text(), QString::fromUtf8("  暗号化パスワード"));

    QTest::mouseClick(encrypt, Qt::LeftButton);  // the checked box: decrypt mode
    QCOMPARE(window.run_mode(), RunMode::kDecrypt);
    QVERIFY(!encrypt->isChecked() && decrypt->isChecked());
    QVERIFY(harness.Find<QLineEdit>("decryptPassword")->isVisible());
    QVERIFY(!harness.Find<QLineEdit>("encryptPassword")->isVisible());
    QVERIFY(!harness.Find<DeadlinePicker>("deadline")->isEnabled());
    QCOMPARE(caption->text(), QString::fromUtf8("  復号化パスワード"));

    QTest::mouseClick(decrypt, Qt::LeftButton);  // checked again: back to encrypt
    QCOMPARE(window.run_mode(), RunMode::kEncrypt);
    QVERIFY(encrypt->isChecked() && !decrypt->isChecked());

    QTest::mouseClick(decrypt, Qt::LeftButton);  // the unchecked box: decrypt mode
    QCOMPARE(window.run_mode(), RunMode::kDecrypt);
  }

  void TheDeadlineFollowsThePicker() {
    WindowHarness harness;
    CKestruneDlg& window = harness.Open();
    auto* picker = harness.Find<DeadlinePicker>("deadline");
    picker->SetDate(QDate(2027, 2, 3));
    QCOMPARE(window.deadlineStamp(), std::string("20270203"));
    picker->date_edit()->setDate(QDate(2030, 11, 30));
    QCOMPARE(window.deadlineStamp(), std::string("20301130"));
    QTest::mouseClick(picker->check_box(), Qt::LeftButton);
    QCOMPARE(window.deadlineStamp(), std::string("99991231"));
  }

  // Esc reaches the logic's count and never closes the dialog.
  void EscIsCountedAndNeverCloses() {
    WindowHarness harness;
    harness.masterKey.Set(SecretText("master"));
    CKestruneDlg& window = harness.Open();
    for (int press = 0; press < kEscapeRevealCount; ++press) {
      QTest::keyClick(&window, Qt::Key_Escape);
    }
    QVERIFY(harness.Find<QPushButton>("masterKeyButton")->isVisible());
    QVERIFY(!harness.Find<QProgressBar>("fileProgress")->isVisible());
    QVERIFY(window.isVisible());
    QCOMPARE(window.escapeCount(), kEscapeRevealCount + 1);  // the count starts at one
  }

  void EnterDoesNothingAndTheCloseBoxCloses() {
    WindowHarness harness;
    CKestruneDlg& window = harness.Open();
    QTest::keyClick(harness.Find<QLineEdit>("pathEdit"), Qt::Key_Return);
    QVERIFY(window.isVisible());
    QVERIFY(harness.messages.messages.empty());
    window.close();
    QVERIFY(!window.isVisible());
    QCOMPARE(window.result(), int(QDialog::Rejected));
  }

  void TheCloseBoxDoesNothingWhileAScanRuns() {
    WindowHarness harness;
    WriteFile(harness.temp / "a", Bytes{1});
    harness.env.faults().list_folder_delay_ms = 400;
    CKestruneDlg& window = harness.Open();
    window.OnDropFiles({harness.temp.path().string()});
    QVERIFY(harness.worker.busy());
    window.close();
    QVERIFY(window.isVisible());
    QVERIFY(harness.WaitForIdle());
    window.close();
    QVERIFY(!window.isVisible());
  }

  // The button reaches the logic; its password reaches the box and the real clipboard, marked.
  void AutoGenerateFillsTheBoxTheBufferAndTheClipboard() {
    WindowHarness harness;
    CKestruneDlg& window = harness.Open();
    QApplication::clipboard()->setText("before");
    auto* generate = harness.Find<QPushButton>("autoGenerate");
    auto* box = harness.Find<QLineEdit>("encryptPassword");
    QTest::mouseClick(generate, Qt::LeftButton);
    const QString first = box->text();
    QVERIFY(QRegularExpression("^[A-Z0-9]{30}$").match(first).hasMatch());
    QCOMPARE(QApplication::clipboard()->text(), first);
    // Marked as a password, so that clipboard managers keep it out of their history.
    QCOMPARE(QApplication::clipboard()->mimeData()->data("x-kde-passwordManagerHint"),
             QByteArray("secret"));
    QCOMPARE(QString::fromLatin1(window.passwords().EncryptPassword().view().data(), 30), first);
    QVERIFY(!generate->isChecked());
    QCOMPARE(QApplication::focusWidget(), box);
  }

  // Another X client (xclip) asks the real clipboard what it offers: the password as text, and
  // the mark that keeps it out of clipboard managers' history. Only under the xcb platform
  // (ctest's main_window_xcb_clipboard runs it in tools/with-xvfb).
  void TheSystemClipboardOffersThePasswordWithItsSecretMark() {
    if (QGuiApplication::platformName() != QStringLiteral("xcb")) {
      QSKIP("needs the xcb platform and an X server (tools/with-xvfb)");
    }
    WindowHarness harness;
    harness.Open();
    QTest::mouseClick(harness.Find<QPushButton>("autoGenerate"), Qt::LeftButton);
    const QByteArray password = harness.Find<QLineEdit>("encryptPassword")->text().toLatin1();
    QCOMPARE(password.size(), 30);
    const QList<QByteArray> targets = XclipOutput({"-o", "-t", "TARGETS"}).split('\n');
    QVERIFY2(targets.contains("x-kde-passwordManagerHint"), XclipOutput({"-o", "-t", "TARGETS"}));
    QCOMPARE(XclipOutput({"-o", "-t", "x-kde-passwordManagerHint"}), QByteArray("secret"));
    QCOMPARE(XclipOutput({"-o", "-t", "UTF8_STRING"}), password);
  }

  void TheEncryptionPasswordGoesToTheClipboardWhenItsBoxLosesFocus() {
    WindowHarness harness;
    harness.Open();
    auto* box = harness.Find<QLineEdit>("encryptPassword");
    auto* path = harness.Find<QLineEdit>("pathEdit");
    QApplication::clipboard()->setText("kept");
    box->setFocus();
    QTest::keyClicks(box, "secret1");
    path->setFocus();
    QCOMPARE(QApplication::clipboard()->text(), QString("secret1"));
  }

  void PasswordBoxesHoldCp932AndThirtyTypedBytes() {
    WindowHarness harness;
    CKestruneDlg& window = harness.Open();
    auto* box = harness.Find<QLineEdit>("encryptPassword");
    // Fifteen double-byte characters fill the thirty bytes; the next is refused.
    const QString fifteen = QString::fromUtf8("あいうえおかきくけこさしすせそ");
    CommitText(box, fifteen);
    QCOMPARE(box->text(), fifteen);
    CommitText(box, QString::fromUtf8("た"));
    QCOMPARE(box->text(), fifteen);
    std::string expected;
    QVERIFY(
        harness.env.ConvertText("UTF-8", "CP932", fifteen.toUtf8().toStdString(), &expected).ok());
    QCOMPARE(window.passwords().EncryptPassword().view(), std::string_view(expected));
    QCOMPARE(window.passwords().EncryptPassword().size(), std::size_t{30});
    // A character with no CP932 form is refused; the decryption box is independent.
    auto* decrypt_box = harness.Find<QLineEdit>("decryptPassword");
    harness.Find<QPushButton>("decryptMode")->click();
    CommitText(decrypt_box, QString::fromUtf8("😀"));
    QCOMPARE(decrypt_box->text(), QString());
    QTest::keyClicks(decrypt_box, "abc");
    QCOMPARE(window.passwords().DecryptPassword().view(), std::string_view("abc"));
    QCOMPARE(window.passwords().EncryptPassword().view(), std::string_view(expected));
  }

  // The path box holds 256 widths: a Japanese character counts two, ASCII and half-width
  // katakana one, and a character with no CP932 form is taken. What would go past is refused
  // whole, typed, committed by an input method or pasted; the program's own text is not cut.
  void PathBoxHoldsTwoHundredFiftySixWidthsTypedOrPasted() {
    WindowHarness harness;
    harness.Open();
    auto* path = harness.Find<QLineEdit>("pathEdit");
    const QString japanese = QString::fromUtf8("表").repeated(128);
    CommitText(path, japanese);
    QCOMPARE(path->text(), japanese);
    CommitText(path, QString::fromUtf8("表"));
    QCOMPARE(path->text(), japanese);

    path->clear();
    QTest::keyClicks(path, QString(256, 'a'));
    QCOMPARE(path->text(), QString(256, 'a'));
    QTest::keyClicks(path, "b");
    QCOMPARE(path->text(), QString(256, 'a'));

    // 125 Japanese characters, an emoji, half-width katakana and ASCII make 256.
    path->clear();
    const QString mixed = QString::fromUtf8("あ").repeated(125) + QString::fromUtf8("😀ｱｲa\\");
    QApplication::clipboard()->setText(mixed);
    path->paste();
    QCOMPARE(path->text(), mixed);
    QApplication::clipboard()->setText(QString::fromUtf8("ｳ"));
    path->paste();
    QCOMPARE(path->text(), mixed);
    path->backspace();
    path->backspace();
    CommitText(path, QString::fromUtf8("ä"));
    QCOMPARE(path->text(), mixed.chopped(2) + QString::fromUtf8("ä"));

    const QString long_path = QString::fromUtf8("長").repeated(200);
    path->setText(long_path);
    QCOMPARE(path->text(), long_path);
  }

  void DroppingOneFolderScansItAndThenPicksTheMode() {
    WindowHarness harness;
    for (const char* name : {"a.psw", "b.psw", "c.PSW"}) WriteFile(harness.temp / name, Bytes{1});
    harness.env.faults().list_folder_delay_ms = 200;
    CKestruneDlg& window = harness.Open();
    // Dropped the way the desktop does: a real drop event.
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(QString::fromStdString(harness.temp.path().string()))});
    QDragEnterEvent enter(QPoint(20, 20), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&window, &enter);
    QVERIFY(enter.isAccepted());
    QDropEvent drop(QPointF(20, 20), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&window, &drop);
    QCOMPARE(harness.Find<QLineEdit>("pathEdit")->text(),
             QString::fromStdString(harness.temp.path().string()));
    // The real watch timer ticks during the scan and reaches the widgets (which inputs it
    // disables, and the mode's wait for the scan's end, are checked through the fake host).
    QTRY_VERIFY(!harness.Find<QPushButton>("runButton")->isEnabled());
    QVERIFY(!harness.Find<QLineEdit>("pathEdit")->isEnabled());
    QVERIFY(harness.WaitForIdle());
    QVERIFY(harness.Find<QPushButton>("runButton")->isEnabled());
    QVERIFY(harness.Find<QLineEdit>("pathEdit")->isEnabled());
    QCOMPARE(harness.Find<QLineEdit>("fileCount")->text(), QString("3"));
    QCOMPARE(window.run_mode(), RunMode::kDecrypt);
    QCOMPARE(QApplication::focusWidget(), harness.Find<QLineEdit>("decryptPassword"));
  }

  void TheFileDialogsNamesReachTheSelection() {
    WindowHarness harness;
    harness.Open();
    const QString a = QString::fromStdString(harness.temp / "a.txt");
    const QString b = QString::fromStdString(harness.temp / "b.txt");
    harness.dialogs.next_files.push_back(QStringList{a, b, a});
    QTest::mouseClick(harness.Find<QPushButton>("browseFiles"), Qt::LeftButton);
    QCOMPARE(harness.Find<QLineEdit>("fileCount")->text(), QString("3"));
    QCOMPARE(harness.worker.target_list().count(), 2);
    QCOMPARE(harness.Find<QLineEdit>("pathEdit")->text(),
             QString::fromStdString(harness.worker.target_list()[0]));
  }

  // The button opens the folder dialog with the logic's title over a disabled window; the
  // picked folder reaches the scan (a cancel keeping the selection is the logic's rule).
  void TheFolderBrowserScansThePickedFolder() {
    WindowHarness harness;
    CKestruneDlg& window = harness.Open();
    QTest::mouseClick(harness.Find<QPushButton>("browseFolder"), Qt::LeftButton);  // cancelled
    QCOMPARE(harness.dialogs.last_folder_title, QString::fromUtf8("暗号化・復号化フォルダの選択"));
    QVERIFY(!harness.dialogs.owner_was_enabled_during_folder_pick);
    QVERIFY(window.isEnabled());

    const std::string folder = harness.temp / "tree";
    std::filesystem::create_directories(folder + "/sub");
    WriteFile(folder + "/one", Bytes{1});
    WriteFile(folder + "/sub/two", Bytes{2});
    harness.dialogs.next_folders.push_back(QString::fromStdString(folder));
    QTest::mouseClick(harness.Find<QPushButton>("browseFolder"), Qt::LeftButton);
    QVERIFY(harness.WaitForIdle());
    QCOMPARE(harness.Find<QLineEdit>("fileCount")->text(), QString("2"));
    QCOMPARE(harness.worker.target_list().count(), 2);
    QCOMPARE(harness.Find<QLineEdit>("pathEdit")->text(), QString::fromStdString(folder));
  }

  void ASystemFolderRaisesTheNoticeOnce() {
    WindowHarness harness;
    CKestruneDlg& window = harness.Open();
    QString shown;
    OnNextModal([&](QWidget* modal) {
      if (auto* notice = qobject_cast<StaticMessage*>(modal)) {
        shown = notice->messageText();
        notice->reject();
      }
    });
    window.OnDropFiles({"/etc/hostname", "/usr/bin/true", "/home/x.psw"});
    QCOMPARE(shown, QString::fromUtf8(JapaneseText(TextId::kSystemFileNotice)));
    QVERIFY(QApplication::activeModalWidget() == nullptr);
  }

  // In each language, every caption the window can show, in both modes, fits its control at the
  // designed size in the dialog font, within the room the style leaves it; so does the picker's
  // longest date. The OK and exit buttons and the clipboard box are hidden for good and never show
  // a text.
  void EveryTextFitsItsControl_data() {
    QTest::addColumn<bool>("english");
    QTest::newRow("Japanese") << false;
    QTest::newRow("English") << true;
  }

  void EveryTextFitsItsControl() {
    QFETCH(bool, english);
    const kestrune::testing::ScopedLanguage language(english ? Language::kEnglish
                                                             : Language::kJapanese);
    WindowHarness harness;
    CKestruneDlg& window = harness.Open();
    const QStringList hidden_for_good = {"okButton", "exitButton", "clipboardCopy"};
    QSet<QString> measured;
    auto expect_fits = [&](QWidget* control, const QString& text, int room) {
      const QFontMetrics metrics = control->fontMetrics();
      for (const QString& line : text.split('\n')) {
        const int width = metrics.horizontalAdvance(line);
        QVERIFY2(width <= room, qPrintable(QString("%1: \"%2\" takes %3 px of %4")
                                               .arg(control->objectName(), line)
                                               .arg(width)
                                               .arg(room)));
      }
      measured.insert(control->objectName());
    };
    for (const char* mode : {"encryptMode", "decryptMode"}) {
      if (!harness.Find<QPushButton>(mode)->isChecked()) harness.Find<QPushButton>(mode)->click();
      for (QLabel* label : window.findChildren<QLabel*>()) {
        if (label->text().isEmpty()) continue;
        int indent = label->indent();
        if (indent < 0) {
          indent = label->frameWidth() > 0 ? label->fontMetrics().horizontalAdvance('x') / 2 : 0;
        }
        const bool aligned_to_a_side = (label->alignment() & Qt::AlignHCenter) == 0;
        expect_fits(label, label->text(),
                    label->contentsRect().width() - (aligned_to_a_side ? indent : 0));
      }
      for (QAbstractButton* button : window.findChildren<QAbstractButton*>()) {
        if (button->text().isEmpty() || hidden_for_good.contains(button->objectName())) continue;
        QStyleOptionButton option;
        option.initFrom(button);
        option.text = button->text();
        auto* push = qobject_cast<QPushButton*>(button);
        if (push != nullptr && push->autoDefault()) {
          option.features |= QStyleOptionButton::AutoDefaultButton;
        }
        const QStyle::SubElement contents =
            push != nullptr ? QStyle::SE_PushButtonContents : QStyle::SE_CheckBoxContents;
        expect_fits(button, button->text(),
                    button->style()->subElementRect(contents, &option, button).width());
      }
    }
    // The picker's field, less the margins a line edit keeps on each side, holds the longest
    // date of a year as the picker shows it.
    QDateEdit* date_edit = harness.Find<DeadlinePicker>("deadline")->date_edit();
    auto* field = date_edit->findChild<QLineEdit*>();
    QVERIFY(field != nullptr);
    QString longest;
    for (QDate day(2026, 1, 1); day.year() == 2026; day = day.addDays(1)) {
      date_edit->setDate(day);
      const QString text = date_edit->text();
      if (date_edit->fontMetrics().horizontalAdvance(text) >
          date_edit->fontMetrics().horizontalAdvance(longest)) {
        longest = text;
      }
    }
    expect_fits(date_edit, longest, field->contentsRect().width() - 2 * 2);
    const QSet<QString> every_caption = {"encryptMode",  "decryptMode",     "browseFiles",
                                         "browseFolder", "fileCountLabel",  "passwordCaption",
                                         "autoGenerate", "deadlineLabel",   "masterKeyButton",
                                         "runButton",    "clipboardNotice", "deadlineDate"};
    QCOMPARE(measured, every_caption);
  }

  // In English every caption, the title, the password box's caption in both modes, the long date
  // and the master key dialog are the catalogue's English, and no Japanese is left.
  void ShowsItsCaptionsInEnglish() {
    const kestrune::testing::ScopedLanguage english(Language::kEnglish);
    WindowHarness harness;
    CKestruneDlg& window = harness.Open();
    auto english_of = [](TextId id) { return QString::fromUtf8(TextIn(id, Language::kEnglish)); };
    QCOMPARE(window.windowTitle(), QString("Kestrune Encryption"));
    QCOMPARE(harness.Find<QPushButton>("runButton")->text(), QString("Run"));
    QCOMPARE(harness.Find<QPushButton>("encryptMode")->text(), english_of(TextId::kEncryptMode));
    QCOMPARE(harness.Find<QLabel>("deadlineLabel")->text(), english_of(TextId::kDeadlineLabel));
    QCOMPARE(harness.Find<QLabel>("passwordCaption")->text(), english_of(TextId::kEncryptCaption));
    harness.Find<QPushButton>("decryptMode")->click();
    QCOMPARE(harness.Find<QLabel>("passwordCaption")->text(), english_of(TextId::kDecryptCaption));
    const QRegularExpression japanese("[\\x{3000}-\\x{9fff}\\x{ff00}-\\x{ffef}]");
    for (QLabel* label : window.findChildren<QLabel*>()) {
      QVERIFY2(!label->text().contains(japanese), qPrintable(label->text()));
    }
    for (QAbstractButton* button : window.findChildren<QAbstractButton*>()) {
      QVERIFY2(!button->text().contains(japanese), qPrintable(button->text()));
    }
    QDateEdit* date_edit = harness.Find<DeadlinePicker>("deadline")->date_edit();
    date_edit->setDate(QDate(2026, 9, 7));
    QCOMPARE(date_edit->text(), QString("7 Sept 2026"));

    MasterKey dialog(nullptr, MasterKeyServices{harness.env, harness.masterKey,
                                                kestrune::testing::kTestHeaderKey, QIcon(),
                                                QByteArray(), nullptr});
    QCOMPARE(dialog.windowTitle(), english_of(TextId::kMasterKeyDialogTitle));
    QCOMPARE(dialog.findChild<QPushButton*>("keyCancel")->text(), QString("Cancel"));
    QCOMPARE(dialog.findChild<QLabel*>("keyLabel")->text(), english_of(TextId::kMasterKeyLabel));
    QTest::mouseClick(dialog.findChild<QPushButton*>("keyOk"), Qt::LeftButton);
    QCOMPARE(harness.LastMessage(), QString("Enter the master key"));

    CAboutDlg about(&window, QIcon());
    QVERIFY(about.findChild<QLabel*>("makerLine")->text().startsWith("Kestrune "));
    QVERIFY(about.findChild<QLabel*>("contactLine")->text().startsWith("Contact: "));
  }

  void OneArgumentTakesThePathInAndWaits() {
    WindowHarness harness;
    const std::string file = harness.temp / "report.psw";
    WriteFile(file, Bytes(300, 1));
    CKestruneDlg& window = harness.Open({QString::fromStdString(file)});
    QCOMPARE(harness.Find<QLineEdit>("pathEdit")->text(), QString::fromStdString(file));
    QTRY_COMPARE(window.run_mode(), RunMode::kDecrypt);
    QCOMPARE(harness.Find<QLineEdit>("fileCount")->text(), QString("1"));
    QCOMPARE(QApplication::focusWidget(), harness.Find<QLineEdit>("decryptPassword"));
    QTest::qWait(50);
    QVERIFY(harness.messages.messages.empty());
    QVERIFY(!harness.worker.busy());
  }

  void AboutBoxFromTheContextMenu() {
    WindowHarness harness;
    CKestruneDlg& window = harness.Open();
    QString item;
    QString caption;
    QString maker;
    QTimer::singleShot(100, [&] {
      if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
        item = menu->actions().first()->text();
        QTest::keyClick(menu, Qt::Key_Down);
        QTest::keyClick(menu, Qt::Key_Return);
      }
    });
    OnNextModal([&](QWidget* modal) {
      caption = modal->windowTitle();
      if (auto* label = modal->findChild<QLabel*>("makerLine")) maker = label->text();
      QTest::keyClick(modal, Qt::Key_Return);
    });
    QContextMenuEvent menu_event(QContextMenuEvent::Mouse, QPoint(10, 100),
                                 window.mapToGlobal(QPoint(10, 100)));
    QApplication::sendEvent(&window, &menu_event);
    QCOMPARE(item, QString::fromUtf8("バージョン情報 Kestrune(&A)..."));
    QCOMPARE(caption, QString("Kestrune Version V2.0"));
    QVERIFY(maker.contains("2.0.0.0"));
    QVERIFY(maker.contains(QString::fromUtf8("ケストルーン")));
  }
};

}  // namespace kestrune::ui::testing

QTEST_MAIN(kestrune::ui::testing::MainWindowTest)
#include "main_window_test.moc"
