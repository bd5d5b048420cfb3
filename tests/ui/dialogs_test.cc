// The notice popup's painted-before-close rule and its close events, the master key dialog
// through its real widgets (OK by click and by Enter, the focus and the boxes a refusal sets,
// the created notice, Master.Key and the desktop entries, Cancel; its rules are checked on the
// logic through the fake host), and the program itself: a second start exits silently, and one
// given --open hands its files to the open window.
#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QMouseEvent>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <filesystem>
#include <regex>

#include "build_settings.h"
#include "engine/psw_format.h"
#include "keys/file_type_registration.h"
#include "keys/master_key_store.h"
#include "platform/open_handoff.h"
#include "platform/single_instance.h"
#include "tests/support/scoped_environment.h"
#include "tests/support/test_keys.h"
#include "tests/ui/window_harness.h"
#include "ui/qt/master_key_dialog.h"
#include "ui/qt/notice_popup.h"

namespace kestrune::ui::testing {

using kestrune::testing::Bytes;
using kestrune::testing::kTestHeaderKey;
using kestrune::testing::ReadFile;
using kestrune::testing::ReadText;

namespace {

QString Utf8(const char* text) { return QString::fromUtf8(text); }

// Keeps a widget from painting while it is installed (installed last, it runs first).
class PaintBlocker : public QObject {
 public:
  bool eventFilter(QObject* watched, QEvent* event) override {
    (void)watched;
    return event->type() == QEvent::Paint;
  }
};

// The popup's text box, where the popup's paint is seen.
QLineEdit* NoticeText(StaticMessage& notice) { return notice.findChild<QLineEdit*>("noticeText"); }

// What the program's window has for second starts, made for a harness's window in this process:
// a private runtime folder, the single-instance guard and the hand-off listener; and the
// environment a second start of the real program runs with.
struct SecondStarts {
  std::unique_ptr<SingleInstance> guard;
  std::unique_ptr<OpenHandoffListener> listener;
  QProcessEnvironment environment;
};

SecondStarts ListenForSecondStarts(WindowHarness& harness) {
  const std::filesystem::path runtime = harness.temp / "runtime";
  std::filesystem::create_directory(runtime);
  std::filesystem::permissions(runtime, std::filesystem::perms::owner_all);
  harness.env.faults().environment["XDG_RUNTIME_DIR"] = runtime.string();
  SecondStarts second_starts;
  second_starts.guard = AcquireSingleInstance(harness.env);
  if (second_starts.guard != nullptr) {
    second_starts.listener = ListenForOpenHandoff(harness.env);
  }
  harness.open_handoff = second_starts.listener.get();
  second_starts.environment = QProcessEnvironment::systemEnvironment();
  second_starts.environment.insert("XDG_RUNTIME_DIR", QString::fromStdString(runtime.string()));
  second_starts.environment.insert("XDG_DATA_HOME", QString::fromStdString(harness.temp / "data"));
  second_starts.environment.insert("XDG_CONFIG_HOME",
                                   QString::fromStdString(harness.temp / "config"));
  second_starts.environment.insert("QT_QPA_PLATFORM", "offscreen");
  return second_starts;
}

}  // namespace

class DialogsTest : public QObject {
  Q_OBJECT

 private slots:
  void cleanup() { CancelModalWatches(); }

  void ANoticeStaysForItsTimeWhenNothingMoves() {
    QWidget opener;
    opener.show();
    StaticMessage notice(&opener);
    notice.SetMessage(Utf8("★マスターキーは作成されました★"), 300, kNoticeBlue);
    QElapsedTimer shown;
    shown.start();
    notice.DoModal();
    const qint64 elapsed = shown.elapsed();
    QVERIFY2(elapsed >= 300, qPrintable(QString::number(elapsed)));
    QVERIFY2(elapsed < 3000, qPrintable(QString::number(elapsed)));
    QCOMPARE(notice.textPainted(), 0);
    QCOMPARE(NoticeText(notice)->text(), Utf8("★マスターキーは作成されました★"));
    QCOMPARE(NoticeText(notice)->palette().color(QPalette::Text), QColor(0, 0, 255));
  }

  void NothingClosesANoticeBeforeItsTextIsPainted() {
    QWidget opener;
    opener.show();
    StaticMessage notice(&opener);
    notice.SetMessage("notice", 50, kNoticeRed);
    PaintBlocker blocker;
    NoticeText(notice)->installEventFilter(&blocker);
    bool open_after_events = false;
    QTimer::singleShot(150, [&] {
      // Past its time and with close events, an unpainted notice stays.
      MoveMouse(&notice, QPoint(1, 1));
      notice.findChild<QPushButton*>("noticeFocus")->click();
      QTest::qWait(100);
      open_after_events = notice.isVisible();
      NoticeText(notice)->removeEventFilter(&blocker);
      NoticeText(notice)->update();  // painted now: the 10 ms re-check closes it
    });
    QElapsedTimer shown;
    shown.start();
    notice.DoModal();
    QVERIFY(open_after_events);
    QVERIFY(shown.elapsed() >= 250);
    QCOMPARE(notice.textPainted(), 0);
  }

  void CloseEventsEndAPaintedNotice_data() {
    QTest::addColumn<QString>("event");
    QTest::newRow("mouse over the margin") << "move";
    QTest::newRow("click on the hidden button") << "click";
    QTest::newRow("the button loses the focus") << "focus";
    QTest::newRow("the mouse leaves") << "leave";
    QTest::newRow("Esc") << "esc";
  }
  void CloseEventsEndAPaintedNotice() {
    QFETCH(QString, event);
    QWidget opener;
    opener.show();
    StaticMessage notice(&opener);
    notice.SetMessage("notice", 0, kNoticeRed);  // no timer: only an event closes it
    QTimer::singleShot(0, [&] {
      QTRY_COMPARE(notice.textPainted(), 1);
      if (event == "move") {
        MoveMouse(&notice, QPoint(1, 1));
      } else if (event == "click") {
        notice.findChild<QPushButton*>("noticeFocus")->click();
      } else if (event == "focus") {
        QFocusEvent focus_out(QEvent::FocusOut);
        QApplication::sendEvent(notice.findChild<QPushButton*>("noticeFocus"), &focus_out);
      } else if (event == "leave") {
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(&notice, &leave);
      } else {
        QTest::keyClick(&notice, Qt::Key_Escape);
      }
    });
    QTimer watchdog;
    watchdog.setSingleShot(true);
    connect(&watchdog, &QTimer::timeout, &notice, &QDialog::reject);
    watchdog.start(5000);
    notice.DoModal();
    QVERIFY2(watchdog.isActive(), "the close event did not close the notice");
    QCOMPARE(notice.textPainted(), 0);
  }

  void MovingOverTheTextBoxAloneDoesNotClose() {
    QWidget opener;
    opener.show();
    StaticMessage notice(&opener);
    notice.SetMessage("notice", 0, kNoticeRed);
    bool still_open = false;
    QTimer::singleShot(0, [&] {
      QTRY_COMPARE(notice.textPainted(), 1);
      QLineEdit* text = NoticeText(notice);
      MoveMouse(text, text->rect().center());
      MoveMouse(text, text->rect().center() + QPoint(5, 0));
      QTest::qWait(50);
      still_open = notice.isVisible();
      notice.reject();
    });
    notice.DoModal();
    QVERIFY(still_open);
  }

  void MasterKeyDialogRefusalsComeByClickAndByEnter() {
    WindowHarness harness;
    MasterKey dialog(nullptr, MasterKeyServices{harness.env, harness.masterKey, kTestHeaderKey,
                                                QIcon(), QByteArray(), nullptr});
    dialog.show();
    QApplication::setActiveWindow(&dialog);
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    auto* key = dialog.findChild<QLineEdit*>("keyEdit");
    auto* repeat = dialog.findChild<QLineEdit*>("keyRepeatEdit");
    QCOMPARE(key->echoMode(), QLineEdit::Password);
    QTest::mouseClick(dialog.findChild<QPushButton*>("keyOk"), Qt::LeftButton);
    QCOMPARE(harness.LastMessage(), Utf8("マスターキーを入力してください"));
    QCOMPARE(QApplication::focusWidget(), key);
    QTest::keyClicks(key, "abc");
    QTest::keyClick(key, Qt::Key_Return);  // Enter is OK
    QCOMPARE(harness.LastMessage(), Utf8("マスターキーを再入力してください"));
    QCOMPARE(QApplication::focusWidget(), repeat);
    QTest::keyClicks(repeat, "abd");
    QTest::keyClick(repeat, Qt::Key_Return);
    QCOMPARE(harness.LastMessage(), Utf8("再入力したキーが一致しません"));
    QCOMPARE(key->text(), QString());
    QCOMPARE(repeat->text(), QString());
    QCOMPARE(QApplication::focusWidget(), key);
    QVERIFY(dialog.isVisible());
  }

  void MasterKeyIsCreatedThroughTheButtonAndEachConfirmationRegisters() {
    WindowHarness harness;
    CKestruneDlg& window = harness.Open();
    auto confirm = [&](const QString& text, QString* notice_text) {
      OnNextModalOf<MasterKey>([&, text, notice_text](MasterKey* dialog) {
        for (const char* name : {"keyEdit", "keyRepeatEdit"}) {
          dialog->findChild<QLineEdit*>(name)->clear();
          CommitText(dialog->findChild<QLineEdit*>(name), text);
        }
        OnNextModalOf<StaticMessage>(
            [notice_text](StaticMessage* notice) {
              *notice_text = notice->messageText();
              notice->reject();
            },
            1000);
        QTest::mouseClick(dialog->findChild<QPushButton*>("keyOk"), Qt::LeftButton);
      });
      QTest::mouseClick(harness.Find<QPushButton>("masterKeyButton"), Qt::LeftButton);
    };
    const std::string key_file = harness.temp / "data/Brevanta/Kestrune/Master.Key";
    QString notice;
    confirm(Utf8("長いマスターキー"), &notice);
    QCOMPARE(notice, Utf8("★マスターキーは作成されました★"));
    std::string cp932;
    QVERIFY(harness.env.ConvertText("UTF-8", "CP932", "長いマスターキー", &cp932).ok());
    QCOMPARE(harness.masterKey.Get().view(), std::string_view(cp932));
    QCOMPARE(ReadFile(key_file).size(), std::size_t{32});
    QCOMPARE(LoadMasterKey(harness.env, kTestHeaderKey).view(), std::string_view(cp932));
    // The desktop opens .psw files with this program now.
    QVERIFY(std::filesystem::exists(harness.temp / "data/applications/kestrune.desktop"));
    QVERIFY(std::filesystem::exists(harness.temp / "data/mime/packages/kestrune.xml"));
    QVERIFY(ReadText(harness.temp / "config/mimeapps.list")
                .find("application/x-kestrune-psw=kestrune.desktop") != std::string::npos);

    // The same key again: no notice, no new file, but registered again.
    std::filesystem::remove(harness.temp / "data/applications/kestrune.desktop");
    const auto written = std::filesystem::last_write_time(key_file);
    notice.clear();
    confirm(Utf8("長いマスターキー"), &notice);
    QCOMPARE(notice, QString());
    QCOMPARE(std::filesystem::last_write_time(key_file), written);
    QVERIFY(std::filesystem::exists(harness.temp / "data/applications/kestrune.desktop"));
    (void)window;
  }

  void MasterKeyDialogShowsTheKeyInForceAndCancelCloses() {
    WindowHarness harness;
    harness.masterKey.Set(SecretText("old"));
    MasterKey dialog(nullptr, MasterKeyServices{harness.env, harness.masterKey, kTestHeaderKey,
                                                QIcon(), QByteArray(), nullptr});
    dialog.show();
    QCOMPARE(dialog.findChild<QLineEdit*>("keyEdit")->text(), QString("old"));
    QCOMPARE(dialog.findChild<QLineEdit*>("keyRepeatEdit")->text(), QString("old"));
    dialog.findChild<QLineEdit*>("keyEdit")->setText("new");
    dialog.findChild<QLineEdit*>("keyRepeatEdit")->setText("new");
    QTest::mouseClick(dialog.findChild<QPushButton*>("keyCancel"), Qt::LeftButton);
    QVERIFY(!dialog.isVisible());
    QCOMPARE(harness.masterKey.Get().view(), std::string_view("old"));
  }

  void ASecondStartExitsSilently() {
    const QByteArray program = qgetenv("KESTRUNE_WINDOW_PROGRAM");
    QVERIFY(!program.isEmpty());
    kestrune::testing::TempFolder runtime;
    std::filesystem::permissions(runtime.path(), std::filesystem::perms::owner_all);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("XDG_RUNTIME_DIR", QString::fromStdString(runtime.path().string()));
    environment.insert("XDG_DATA_HOME", QString::fromStdString(runtime / "data"));
    environment.insert("XDG_CONFIG_HOME", QString::fromStdString(runtime / "config"));
    environment.insert("QT_QPA_PLATFORM", "offscreen");

    QProcess first;
    first.setProcessEnvironment(environment);
    first.start(QString::fromUtf8(program), {});
    QVERIFY(first.waitForStarted());
    // Wait until the first holds the guard.
    FaultEnv env(DefaultEnv());
    env.faults().environment["XDG_RUNTIME_DIR"] = runtime.path().string();
    QTRY_VERIFY_WITH_TIMEOUT(AcquireSingleInstance(env) == nullptr, 10000);

    QProcess second;
    second.setProcessEnvironment(environment);
    second.start(QString::fromUtf8(program), {"/tmp"});
    QVERIFY(second.waitForFinished(10000));
    QCOMPARE(second.exitStatus(), QProcess::NormalExit);
    QCOMPARE(second.exitCode(), 0);
    QCOMPARE(second.readAllStandardOutput(), QByteArray());
    QCOMPARE(second.readAllStandardError(), QByteArray());
    QCOMPARE(first.state(), QProcess::Running);
    // The real window listens beside its lock: a second start with --open finds it at once
    // (one that found none would try for seconds).
    const std::string socket = runtime / "Kestrune.socket";
    QVERIFY(std::filesystem::is_socket(socket));
    QElapsedTimer handing_over;
    handing_over.start();
    QProcess opening;
    opening.setProcessEnvironment(environment);
    opening.start(QString::fromUtf8(program), {"--open", "/tmp"});
    QVERIFY(opening.waitForFinished(10000));
    QCOMPARE(opening.exitCode(), 0);
    QVERIFY2(handing_over.elapsed() < 3000, std::to_string(handing_over.elapsed()).c_str());
    QCOMPARE(first.state(), QProcess::Running);
    first.kill();
    first.waitForFinished(5000);
    // Once the first has gone, a start holds the guard again.
    QVERIFY(AcquireSingleInstance(env) != nullptr);
  }

  // `kestrune --open a b c` started while a window is open: the window (in this process, holding
  // the guard and listening as the program's does) takes the three files as one drop, and the
  // second start exits 0 without a word. A plain second start hands nothing over.
  void ASecondStartWithOpenHandsItsFilesToTheWindow() {
    const QByteArray program = qgetenv("KESTRUNE_WINDOW_PROGRAM");
    QVERIFY(!program.isEmpty());
    WindowHarness harness;
    const SecondStarts second_starts = ListenForSecondStarts(harness);
    QVERIFY(second_starts.listener != nullptr);
    const QProcessEnvironment& environment = second_starts.environment;
    QStringList files;
    for (const char* name : {"甲.txt", "b.txt", "c.psw"}) {
      kestrune::testing::WriteText(harness.temp / name, "text");
      files << QString::fromStdString(harness.temp / name);
    }
    harness.Open();
    const auto run_second_start = [&](const QStringList& arguments) {
      QProcess second;
      second.setProcessEnvironment(environment);
      second.start(QString::fromUtf8(program), arguments);
      QVERIFY(second.waitForFinished(10000));
      QCOMPARE(second.exitStatus(), QProcess::NormalExit);
      QCOMPARE(second.exitCode(), 0);
      QCOMPARE(second.readAllStandardOutput(), QByteArray());
      QCOMPARE(second.readAllStandardError(), QByteArray());
    };

    run_second_start({files[0]});
    QTest::qWait(2 * kOpenGatheringQuietMs);
    QCOMPARE(harness.Find<QLineEdit>("fileCount")->text(), QString("0"));
    QCOMPARE(harness.Find<QLineEdit>("pathEdit")->text(), QString());

    run_second_start(QStringList{"--open"} + files);
    QTRY_COMPARE_WITH_TIMEOUT(harness.Find<QLineEdit>("fileCount")->text(), QString("3"), 5000);
    QCOMPARE(harness.Find<QLineEdit>("pathEdit")->text(), files[0]);
    QCOMPARE(harness.worker.target_list().count(), 3);
    QCOMPARE(QString::fromStdString(harness.worker.target_list()[2]), files[2]);
    QVERIFY(harness.messages.messages.empty());

    // The same through the desktop entry, launched as a file manager launches it (GLib expands
    // %F to one argument per path): the entry made for this build's program hands a new
    // selection of two to the window.
    if (QStandardPaths::findExecutable("gio").isEmpty()) {
      QSKIP("gio (libglib2.0-bin) is not installed");
    }
    const std::filesystem::path entry = harness.temp / "kestrune.desktop";
    kestrune::testing::WriteText(entry, DesktopEntryText(program.toStdString()));
    QProcess launcher;
    launcher.setProcessEnvironment(environment);
    launcher.start("gio", {"launch", QString::fromStdString(entry.string()), files[1], files[2]});
    QVERIFY(launcher.waitForFinished(10000));
    QCOMPARE(launcher.exitCode(), 0);
    QTRY_COMPARE_WITH_TIMEOUT(harness.Find<QLineEdit>("fileCount")->text(), QString("2"), 10000);
    QCOMPARE(harness.Find<QLineEdit>("pathEdit")->text(), files[1]);
    QCOMPARE(QString::fromStdString(harness.worker.target_list()[1]), files[2]);
    QVERIFY(harness.messages.messages.empty());
  }

  // `kestrune --open notes.txt` typed in folder B while the window runs in folder A, both
  // holding a notes.txt: the window selects B's, the file the user named where they typed it
  // (the window's own folder would give A's), and `--open .` selects B's tree, not A's. Nothing
  // is run.
  void ASecondStartsRelativePathsAreReadWhereItWasStarted() {
    const QByteArray program = qgetenv("KESTRUNE_WINDOW_PROGRAM");
    QVERIFY(!program.isEmpty());
    WindowHarness harness;
    const SecondStarts second_starts = ListenForSecondStarts(harness);
    QVERIFY(second_starts.listener != nullptr);
    const QProcessEnvironment& environment = second_starts.environment;
    const std::string folder_a = harness.temp / "A", folder_b = harness.temp / "B";
    std::filesystem::create_directory(folder_a);
    std::filesystem::create_directory(folder_b);
    kestrune::testing::WriteText(folder_a + "/notes.txt", "A's notes");
    kestrune::testing::WriteText(folder_a + "/other.txt", "A's other");
    kestrune::testing::WriteText(folder_b + "/notes.txt", "B's notes");
    kestrune::testing::ScopedEnvironment process;
    process.SetWorkingFolder(folder_a);  // the window's working folder
    harness.Open();
    const auto open_from_b = [&](const QString& path) {
      QProcess second;
      second.setProcessEnvironment(environment);
      second.setWorkingDirectory(QString::fromStdString(folder_b));
      second.start(QString::fromUtf8(program), {"--open", path});
      QVERIFY(second.waitForFinished(10000));
      QCOMPARE(second.exitCode(), 0);
      QCOMPARE(second.readAllStandardError(), QByteArray());
    };

    open_from_b("notes.txt");
    const QString b_notes = QString::fromStdString(folder_b + "/notes.txt");
    QTRY_COMPARE_WITH_TIMEOUT(harness.Find<QLineEdit>("pathEdit")->text(), b_notes, 5000);
    QCOMPARE(harness.Find<QLineEdit>("fileCount")->text(), QString("1"));
    QCOMPARE(harness.worker.target_list().count(), 1);
    QCOMPARE(ReadText(harness.worker.target_list()[0]), std::string("B's notes"));

    open_from_b(".");
    QTRY_COMPARE_WITH_TIMEOUT(harness.Find<QLineEdit>("pathEdit")->text(),
                              QString::fromStdString(folder_b + "/."), 5000);
    QVERIFY(harness.WaitForIdle());
    QCOMPARE(harness.Find<QLineEdit>("fileCount")->text(), QString("1"));
    QCOMPARE(ReadText(harness.worker.target_list()[0]), std::string("B's notes"));
    QVERIFY(harness.messages.messages.empty());
    QCOMPARE(ReadText(folder_a + "/notes.txt"), std::string("A's notes"));
    QCOMPARE(ReadText(folder_b + "/notes.txt"), std::string("B's notes"));
  }

  // `kestrune PATH PASSWORD`: once the window has taken the password, the command line other
  // processes read (/proc/PID/cmdline) holds no byte of it, while the file was encrypted under
  // it; and the process may write no core file.
  void ThePasswordLeavesTheCommandLineOnceTheWindowHasIt() {
    const QByteArray program = qgetenv("KESTRUNE_WINDOW_PROGRAM");
    QVERIFY(!program.isEmpty());
    kestrune::testing::TempFolder runtime;
    std::filesystem::permissions(runtime.path(), std::filesystem::perms::owner_all);
    const std::string document = runtime / "doc";
    kestrune::testing::WriteText(document, "the document");
    // Every byte of the password is 0x80 or above; everything else on the line is ASCII.
    const QString password = Utf8("鍵錠");
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("XDG_RUNTIME_DIR", QString::fromStdString(runtime.path().string()));
    environment.insert("XDG_DATA_HOME", QString::fromStdString(runtime / "data"));
    environment.insert("XDG_CONFIG_HOME", QString::fromStdString(runtime / "config"));
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    environment.insert("KESTRUNE_HEADER_KEY", QString::fromLatin1(kTestHeaderKey));
    environment.remove("ProgramData");

    QProcess window;
    window.setProcessEnvironment(environment);
    window.start(QString::fromUtf8(program), {QString::fromStdString(document), password});
    QVERIFY(window.waitForStarted());
    // The run has ended (its summary is showing) when the .psw file is there and the source gone.
    QTRY_VERIFY_WITH_TIMEOUT(
        !std::filesystem::exists(document) && std::filesystem::exists(document + ".psw"), 20000);
    QCOMPARE(window.state(), QProcess::Running);
    const std::string proc = "/proc/" + std::to_string(window.processId());
    const std::string command_line = ReadText(proc + "/cmdline");
    const std::string limits = ReadText(proc + "/limits");
    window.kill();
    window.waitForFinished(5000);

    QVERIFY2(command_line.starts_with(program.toStdString() + '\0' + document + '\0'),
             command_line.c_str());
    for (char byte : command_line) QVERIFY2(static_cast<unsigned char>(byte) < 0x80, proc.c_str());
    QVERIFY2(std::regex_search(limits, std::regex("Max core file size +0 +0 ")), limits.c_str());
    // The file was encrypted under that password (CP932 in the header).
    const Bytes sealed = ReadFile(document + ".psw");
    QVERIFY(sealed.size() >= kHeaderBytes);
    SealedHeader header_bytes{};
    std::copy_n(sealed.begin(), kHeaderBytes, header_bytes.begin());
    const FileHeader header = UnsealHeader(header_bytes, kTestHeaderKey);
    std::string cp932;
    QVERIFY(DefaultEnv()->ConvertText("UTF-8", "CP932", password.toStdString(), &cp932).ok());
    QCOMPARE(FileHeader::FieldText(header.password), std::string_view(cp932));
  }

  // --version is answered before the single-instance lock and Qt: it prints its line while
  // another window holds the lock, and without any display.
  void VersionNeedsNoDisplayAndNoLock() {
    const QByteArray program = qgetenv("KESTRUNE_WINDOW_PROGRAM");
    QVERIFY(!program.isEmpty());
    kestrune::testing::TempFolder runtime;
    std::filesystem::permissions(runtime.path(), std::filesystem::perms::owner_all);
    FaultEnv env(DefaultEnv());
    env.faults().environment["XDG_RUNTIME_DIR"] = runtime.path().string();
    const std::unique_ptr<SingleInstance> held = AcquireSingleInstance(env);
    QVERIFY(held != nullptr);

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("XDG_RUNTIME_DIR", QString::fromStdString(runtime.path().string()));
    for (const char* name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"}) {
      environment.remove(name);
    }
    QProcess version;
    version.setProcessEnvironment(environment);
    version.start(QString::fromUtf8(program), {"--version"});
    QVERIFY(version.waitForFinished(10000));
    QCOMPARE(version.exitStatus(), QProcess::NormalExit);
    QCOMPARE(version.exitCode(), 0);
    QCOMPARE(version.readAllStandardOutput(),
             QByteArray("kestrune 2.0.0.0 (build ") + build::kBuildId + ")\n");
    QCOMPARE(version.readAllStandardError(), QByteArray());
  }
};

}  // namespace kestrune::ui::testing

QTEST_MAIN(kestrune::ui::testing::DialogsTest)
#include "dialogs_test.moc"
