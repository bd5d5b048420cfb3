// The run button and the watch timers through the real window: the controls its refusals
// read and write, real encryption and decryption of a folder ending with the summary, the
// controls a batch disables, the command line that runs at once, and a run pressed while a
// scan is still running.
#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <filesystem>
#include <map>

#include "engine/psw_format.h"
#include "tests/ui/window_harness.h"
#include "ui/qt/deadline_picker.h"
#include "ui/qt/notice_popup.h"

namespace kestrune::ui::testing {

using kestrune::testing::Bytes;
using kestrune::testing::RandomBytes;
using kestrune::testing::ReadFile;
using kestrune::testing::WriteFile;

namespace {

// Files of a few sizes, by name, written below `folder`.
std::map<std::string, Bytes> MakeTree(const std::string& folder, int count) {
  std::map<std::string, Bytes> files;
  std::filesystem::create_directories(folder + "/sub");
  for (int i = 0; i < count; ++i) {
    const std::string name =
        (i % 2 == 0 ? folder + "/" : folder + "/sub/") + "file" + std::to_string(i);
    files[name] =
        RandomBytes(static_cast<std::size_t>(i * 97 % 1000 + 1), static_cast<std::uint32_t>(i));
    WriteFile(name, files[name]);
  }
  return files;
}

QString Utf8(const char* text) { return QString::fromUtf8(text); }

}  // namespace

class RunControlTest : public QObject {
  Q_OBJECT

 private slots:
  void cleanup() { CancelModalWatches(); }

  // The controls the run button's checks read and write, reached through the real widgets:
  // the box, the picker, the mode button and the boxes a refusal clears. The checks' order and
  // each rule (the master key, a deadline of today, a deadline kept across the modes) are the
  // window logic's, checked through the fake host.
  void RefusalsReadAndWriteTheRealControls() {
    WindowHarness harness;
    harness.env.faults().today = LocalDate{2026, 12, 16};
    harness.masterKey.Set(SecretText("master"));
    CKestruneDlg& window = harness.Open();
    auto* path = harness.Find<QLineEdit>("pathEdit");
    auto* encrypt_box = harness.Find<QLineEdit>("encryptPassword");
    auto* picker = harness.Find<DeadlinePicker>("deadline");
    auto* run = harness.Find<QPushButton>("runButton");
    auto expect = [&](const char* text) {
      const std::size_t before = harness.messages.messages.size();
      QTest::mouseClick(run, Qt::LeftButton);
      QCOMPARE(harness.messages.messages.size(), before + 1);
      QCOMPARE(harness.LastMessage(), Utf8(text));
      QVERIFY(!harness.worker.busy());
    };
    expect("ファイル名またはフォルダ名が指定されていません。");

    window.OnDropFiles({harness.temp / "x.txt"});
    QCOMPARE(harness.worker.target_list().count(), 1);
    path->setText("    ");  // only blanks: nothing by that name
    expect("指定したファイルまたはフォルダは存在しません。情報はクリアされます。");
    QCOMPARE(harness.worker.target_list().count(), 0);
    QCOMPARE(harness.Find<QLineEdit>("fileCount")->text(), QString("0"));
    QCOMPARE(path->text(), QString());

    const std::string folder = harness.temp / "tree";
    std::filesystem::create_directories(folder + "/empty/deeper");  // a tree without files
    path->setText(QString::fromStdString("  \"" + folder + "/\"  "));
    expect("暗号化のパスワードが指定されていません。");
    QCOMPARE(path->text(), QString::fromStdString(folder));  // cleaned and written back

    encrypt_box->setText(Utf8("鍵😀"));  // put in as the command line would
    expect("暗号化のパスワードに使えない文字が含まれています。");
    encrypt_box->setText("secret");
    picker->SetDate(QDate(2026, 12, 15));
    expect("復号化の有効期限に本日以前の日付は指定できません。");

    harness.Find<QPushButton>("decryptMode")->click();
    harness.Find<QLineEdit>("decryptPassword")->setText("master");
    picker->SetNoDate();
    expect("復号化対象ファイルが存在しません");
    for (QWidget* owner : harness.messages.owners) QCOMPARE(owner, static_cast<QWidget*>(&window));
  }

  void EncryptsAndDecryptsAFolderAndSaysSo() {
    WindowHarness harness;
    harness.masterKey.Set(SecretText("master"));
    CKestruneDlg& window = harness.Open();
    const std::string folder = harness.temp / "docs";
    const std::map<std::string, Bytes> files = MakeTree(folder, 40);
    WriteFile(folder + "/empty", Bytes{});

    // What the controls look like while files are being converted.
    std::map<std::string, bool> enabled_during_run;
    QObject::connect(
        harness.Find<QProgressBar>("overallProgress"), &QProgressBar::valueChanged, [&](int value) {
          if (value == 0 || !harness.worker.busy()) return;
          for (const char* name : {"runButton", "browseFiles", "browseFolder", "encryptMode",
                                   "decryptMode", "autoGenerate", "deadline", "masterKeyButton",
                                   "pathEdit", "encryptPassword", "decryptPassword"}) {
            enabled_during_run[name] = window.findChild<QWidget*>(name)->isEnabled();
          }
        });
    harness.env.faults().open_source_delay_ms = 5;
    harness.Find<QLineEdit>("pathEdit")->setText(QString::fromStdString(folder));
    QTest::keyClicks(harness.Find<QLineEdit>("encryptPassword"), "secret");
    QTest::mouseClick(harness.Find<QPushButton>("runButton"), Qt::LeftButton);
    QVERIFY(harness.WaitForIdle());
    QCOMPARE(harness.LastMessage(), Utf8("ファイルの暗号化が終了しました。\n処理件数[ 40]件"));
    for (const auto& [name, bytes] : files) {
      QVERIFY(!std::filesystem::exists(name));
      QVERIFY(std::filesystem::exists(name + ".psw"));
    }
    QVERIFY(std::filesystem::exists(folder + "/empty"));  // empty files are passed over
    QVERIFY(!enabled_during_run.empty());
    for (const char* name : {"runButton", "browseFiles", "browseFolder", "encryptMode",
                             "decryptMode", "autoGenerate", "deadline", "masterKeyButton"}) {
      QVERIFY2(!enabled_during_run[name], name);
      QVERIFY2(window.findChild<QWidget*>(name)->isEnabled(), name);
    }
    for (const char* name : {"pathEdit", "encryptPassword", "decryptPassword"}) {
      QVERIFY2(enabled_during_run[name], name);
    }
    QCOMPARE(harness.Find<QLineEdit>("fileCount")->text(), QString("0"));
    QCOMPARE(harness.Find<QLineEdit>("pathEdit")->text(), QString());
    QCOMPARE(QApplication::focusWidget(), harness.Find<QLineEdit>("pathEdit"));

    // Back with the master key, through a scan started by the folder browser.
    harness.env.faults().open_source_delay_ms = 0;
    harness.dialogs.next_folders.push_back(QString::fromStdString(folder));
    QTest::mouseClick(harness.Find<QPushButton>("browseFolder"), Qt::LeftButton);
    QVERIFY(harness.WaitForIdle());
    QCOMPARE(window.run_mode(), RunMode::kEncrypt);  // the empty file makes it a mix
    QTest::mouseClick(harness.Find<QPushButton>("decryptMode"), Qt::LeftButton);
    QTest::keyClicks(harness.Find<QLineEdit>("decryptPassword"), "master");
    QTest::mouseClick(harness.Find<QPushButton>("runButton"), Qt::LeftButton);
    QVERIFY(harness.WaitForIdle());
    QCOMPARE(harness.LastMessage(), Utf8("ファイルの復号化が終了しました。\n処理件数[ 40]件"));
    for (const auto& [name, bytes] : files) {
      QVERIFY(ReadFile(name) == bytes);
      QVERIFY(!std::filesystem::exists(name + ".psw"));
    }
  }

  void TheSummaryCountsEachKindOfFailure() {
    WindowHarness harness;
    harness.masterKey.Set(SecretText("master"));
    CKestruneDlg& window = harness.Open();
    const std::string folder = harness.temp / "mixed";
    MakeTree(folder, 3);
    auto* encrypt_box = harness.Find<QLineEdit>("encryptPassword");
    auto run = [&] {
      QTest::mouseClick(harness.Find<QPushButton>("runButton"), Qt::LeftButton);
      QVERIFY(harness.WaitForIdle());
    };
    harness.Find<QLineEdit>("pathEdit")->setText(QString::fromStdString(folder));
    encrypt_box->setText("right");
    run();
    WriteFile(folder + "/other", Bytes(10, 1));
    window.OnDropFiles({folder + "/other"});
    encrypt_box->setText("other");
    run();
    WriteFile(folder + "/junk.psw", Bytes(300, 7));  // not a .psw file of this installation
    window.OnDropFiles({folder});
    QVERIFY(harness.WaitForIdle());
    QCOMPARE(window.run_mode(), RunMode::kDecrypt);
    harness.Find<QLineEdit>("decryptPassword")->setText("right");
    // The next file written fails.
    harness.env.faults().write = FaultSwitch::Nth(harness.env.calls(FaultOperation::kWrite) + 1);
    run();
    QCOMPARE(harness.LastMessage(),
             Utf8("ファイルの復号化が終了しました。\n処理件数[  2]件\n認証誤り[  1]件"
                  "\n書込異常[  1]件"));
  }

  void TwoArgumentsRunAtOnce() {
    WindowHarness harness;
    harness.masterKey.Set(SecretText("master"));
    const std::string folder = harness.temp / "cmd";
    const std::map<std::string, Bytes> files = MakeTree(folder, 4);
    harness.Open({QString::fromStdString(folder), QString("pw")});
    QCOMPARE(harness.Find<QLineEdit>("encryptPassword")->text(), QString("pw"));
    QCOMPARE(harness.Find<QLineEdit>("decryptPassword")->text(), QString("pw"));
    QTRY_VERIFY_WITH_TIMEOUT(!harness.messages.messages.empty(), 20000);
    QVERIFY(harness.WaitForIdle());
    QCOMPARE(harness.LastMessage(), Utf8("ファイルの暗号化が終了しました。\n処理件数[  4]件"));
    for (const auto& [name, bytes] : files) QVERIFY(std::filesystem::exists(name + ".psw"));
  }

  // Over the header's 31 bytes (counted in CP932, as the file keeps it) the run is refused
  // before any file is touched; 31 bytes run.
  void TwoArgumentsWithAPasswordOverTheLimitAreRefused() {
    struct Case {
      const char* name;
      QString password;
      const char* message;  // null: the run goes ahead
    };
    const QString kanji = Utf8("鍵");  // two bytes in CP932, three in UTF-8
    const Case cases[] = {
        {"32 ASCII bytes", QString(32, QChar('k')),
         "暗号化のパスワードは31バイト以内で指定してください。"},
        {"16 kanji", kanji.repeated(16), "暗号化のパスワードは31バイト以内で指定してください。"},
        {"15 kanji and a letter", kanji.repeated(15) + "k", nullptr},
    };
    for (const Case& test : cases) {
      WindowHarness harness;
      harness.masterKey.Set(SecretText("master"));
      const std::string folder = harness.temp / "cmd";
      const std::map<std::string, Bytes> files = MakeTree(folder, 3);
      harness.Open({QString::fromStdString(folder), test.password});
      QTRY_VERIFY_WITH_TIMEOUT(!harness.messages.messages.empty(), 20000);
      QVERIFY(harness.WaitForIdle());
      QVERIFY2(harness.messages.messages.size() == 1, test.name);
      if (test.message == nullptr) {
        QCOMPARE(harness.LastMessage(), Utf8("ファイルの暗号化が終了しました。\n処理件数[  3]件"));
        continue;
      }
      QCOMPARE(harness.LastMessage(), Utf8(test.message));
      for (const auto& [name, bytes] : files) {
        QVERIFY2(ReadFile(name) == bytes, test.name);
        QVERIFY2(!std::filesystem::exists(name + ".psw"), test.name);
      }
    }
  }

  // A click on a browse button queued before the batch's watch has disabled it arrives while
  // the worker runs: it must neither touch the list the worker walks nor start a scan over it.
  void BrowseClicksBeforeTheWatchTicksLeaveTheRunAlone() {
    WindowHarness harness;
    harness.masterKey.Set(SecretText("master"));
    CKestruneDlg& window = harness.Open();
    const std::string folder = harness.temp / "busy";
    const std::map<std::string, Bytes> files = MakeTree(folder, 6);
    const std::string other = harness.temp / "other";
    WriteFile(other, Bytes{4, 5, 6});
    harness.dialogs.next_files.push_back(QStringList{QString::fromStdString(other)});
    harness.dialogs.next_folders.push_back(QString::fromStdString(harness.temp.path().string()));
    harness.env.faults().open_source_delay_ms = 30;
    harness.Find<QLineEdit>("pathEdit")->setText(QString::fromStdString(folder));
    QTest::keyClicks(harness.Find<QLineEdit>("encryptPassword"), "secret");
    window.OnRun();
    QVERIFY(harness.worker.busy());
    for (const char* name : {"browseFiles", "browseFolder"}) {
      auto* button = harness.Find<QPushButton>(name);
      QVERIFY2(button->isEnabled(), name);  // the watch has not ticked yet
      QTest::mouseClick(button, Qt::LeftButton);
    }
    QCOMPARE(harness.dialogs.next_files.size(), std::size_t{1});  // no dialog was shown
    QCOMPARE(harness.dialogs.next_folders.size(), std::size_t{1});
    QCOMPARE(harness.worker.target_list().count(), 6);
    QVERIFY(harness.WaitForIdle());
    QCOMPARE(harness.LastMessage(), Utf8("ファイルの暗号化が終了しました。\n処理件数[  6]件"));
    QCOMPARE(harness.messages.messages.size(), std::size_t{1});
    for (const auto& [name, bytes] : files) QVERIFY(std::filesystem::exists(name + ".psw"));
    QCOMPARE(ReadFile(other), (Bytes{4, 5, 6}));
  }

  void RunPressedDuringAScanWaitsForItAndRunsTheScannedList() {
    WindowHarness harness;
    harness.masterKey.Set(SecretText("master"));
    CKestruneDlg& window = harness.Open();
    const std::string folder = harness.temp / "slow";
    const std::map<std::string, Bytes> files = MakeTree(folder, 6);
    harness.env.faults().list_folder_delay_ms = 300;
    window.OnDropFiles({folder});
    QVERIFY(harness.worker.busy());
    QTest::keyClicks(harness.Find<QLineEdit>("encryptPassword"), "secret");
    window.OnRun();  // before the watch timer has disabled the button
    QVERIFY(harness.WaitForIdle());
    QCOMPARE(harness.LastMessage(), Utf8("ファイルの暗号化が終了しました。\n処理件数[  6]件"));
    for (const auto& [name, bytes] : files) QVERIFY(std::filesystem::exists(name + ".psw"));
    QVERIFY(harness.Find<QPushButton>("runButton")->isEnabled());
    QVERIFY(harness.Find<QLineEdit>("pathEdit")->isEnabled());
  }

  void WithoutMasterKeyTheRedNoticeComesFirst() {
    WindowHarness harness;
    CKestruneDlg& window = harness.Open();
    const std::string file = harness.temp / "one";
    WriteFile(file, Bytes{1, 2, 3});
    QString notice_text;
    bool batch_started_before_notice = true;
    OnNextModal([&](QWidget* modal) {
      if (auto* notice = qobject_cast<StaticMessage*>(modal)) {
        notice_text = notice->messageText();
        batch_started_before_notice = harness.worker.busy() || !std::filesystem::exists(file);
        QTRY_COMPARE(notice->textPainted(), 1);
        MoveMouse(notice, QPoint(1, 1));  // the grey margin: closes a painted notice
      }
    });
    harness.Find<QLineEdit>("pathEdit")->setText(QString::fromStdString(file));
    QTest::keyClicks(harness.Find<QLineEdit>("encryptPassword"), "secret");
    window.OnRun();
    QCOMPARE(notice_text, Utf8("★マスタキーの適用なしで暗号化されます★"));
    QVERIFY(!batch_started_before_notice);
    QVERIFY(harness.WaitForIdle());
    QCOMPARE(harness.LastMessage(), Utf8("ファイルの暗号化が終了しました。\n処理件数[  1]件"));
  }

  void AWorkerThatCannotStartIsSaid() {
    WindowHarness harness;
    harness.masterKey.Set(SecretText("master"));
    harness.env.faults().start_thread = FaultSwitch::FromNth(1);
    CKestruneDlg& window = harness.Open();
    const std::string file = harness.temp / "one";
    WriteFile(file, Bytes{1, 2, 3});
    harness.Find<QLineEdit>("pathEdit")->setText(QString::fromStdString(file));
    QTest::keyClicks(harness.Find<QLineEdit>("encryptPassword"), "secret");
    window.OnRun();
    QVERIFY(harness.LastMessage().startsWith(Utf8("処理を開始できませんでした。\n")));
    QVERIFY(!window.TimerRunning(WindowTimer::kBatchWatch));
    QTest::qWait(50);
    QCOMPARE(harness.messages.messages.size(), std::size_t{1});  // no summary of nothing follows
    QCOMPARE(ReadFile(file), (Bytes{1, 2, 3}));
  }

  void ARealMessageBoxIsModalWithOnlyOk() {
    WindowHarness harness;
    CKestruneDlg& window = harness.Open();
    SetMessagePresenter(nullptr);  // the real boxes
    QString caption;
    QString text;
    int buttons = 0;
    bool has_icon = true;
    OnNextModal([&](QWidget* modal) {
      auto* box = qobject_cast<QMessageBox*>(modal);
      QVERIFY(box != nullptr);
      caption = box->windowTitle();
      text = box->text();
      buttons = static_cast<int>(box->buttons().size());
      has_icon = box->icon() != QMessageBox::NoIcon;
      QCOMPARE(box->parentWidget(), static_cast<QWidget*>(&window));
      QTest::keyClick(box, Qt::Key_Return);
    });
    window.OnRun();
    QCOMPARE(caption, QString("Kestrune"));
    QCOMPARE(text, Utf8("ファイル名またはフォルダ名が指定されていません。"));
    QCOMPARE(buttons, 1);
    QVERIFY(!has_icon);
    QVERIFY(QApplication::activeModalWidget() == nullptr);
  }
};

}  // namespace kestrune::ui::testing

QTEST_MAIN(kestrune::ui::testing::RunControlTest)
#include "run_control_test.moc"
