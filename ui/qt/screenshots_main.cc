// kestrune-screenshots OUTDIR: renders the windows to PNG files in OUTDIR, for the README and
// for review: the main window in both modes and during a run, the master key dialog, a
// notice, the summary box and the About box; in Japanese, then in English (en-*.png). Run it on the
// offscreen platform with a temporary XDG_DATA_HOME (tools/screenshots does both).
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QLineEdit>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <cstdio>
#include <string>
#include <string_view>

#include "batch/batch_worker.h"
#include "texts/language_choice.h"
#include "texts/run_wording.h"
#include "ui/qt/about_box.h"
#include "ui/qt/application.h"
#include "ui/qt/main_window.h"
#include "ui/qt/master_key_dialog.h"
#include "ui/qt/notice_popup.h"
#include "ui/window/screenshot_scene.h"

namespace kestrune::ui {
namespace {

// The widget is shown without exec(), so even a dialog does not block here. Handling events and
// waiting 50 ms lets layout and painting settle before the grab. A failed write is reported and
// returned as false, leaving the caller to go on.
bool Save(QWidget& widget, const QDir& folder, const std::string& name) {
  widget.show();
  QApplication::processEvents();
  QTest::qWait(50);
  const QString path = folder.filePath(QString::fromStdString(name));
  if (!widget.grab().save(path)) {
    std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
    return false;
  }
  std::printf("%s\n", qPrintable(path));
  return true;
}

// The windows in `set`'s language, their files named with its prefix.
int Render(const QDir& folder, const ScreenshotLanguage& set) {
  // The language is set for the whole process, so it must be in place before this pass makes its
  // windows.
  SetProcessLanguage(set.language);
  // With the prefix "en-", the file "main-encrypt.png" becomes "en-main-encrypt.png".
  auto name = [&](const char* file) { return std::string(set.name_prefix) + file; };
  auto sample = [](std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
  };
  ScreenshotScene scene;
  // These names refer to the scene's own members, and the windows keep references to some of them.
  // The scene is declared first so that it is destroyed after the windows.
  auto& [env, header_key, worker, no_key, with_key] = scene;
  bool saved = true;

  CKestruneDlg window(WindowServices{env,
                                     worker,
                                     no_key,
                                     header_key,
                                     ApplicationIcon(),
                                     ApplicationIconSvg(),
                                     {},
                                     nullptr,
                                     nullptr});
  // Controls are found by object name. findChild gives null for an unknown name and the result is
  // used unchecked, so renaming a control in the layout means changing it here too.
  window.findChild<QLineEdit*>("pathEdit")
      ->setText("/home/user/" + sample(set.documents) + "/" + sample(set.document));
  window.findChild<QLineEdit*>("fileCount")->setText("1,234");
  window.findChild<QLineEdit*>("encryptPassword")->setText("K7N4N9J7F8B3P8T8K5R8J9K5F4G1W7");
  // &= evaluates its right side even when saved is already false, so one failed picture does not
  // stop the later ones; && would skip them.
  saved &= Save(window, folder, name("main-encrypt.png"));
  // click() emits clicked, so the logic receives the mode command as it would from a user;
  // setChecked() would not send it.
  window.findChild<QPushButton*>("decryptMode")->click();
  window.findChild<QLineEdit*>("decryptPassword")->setText(sample(set.password));
  saved &= Save(window, folder, name("main-decrypt.png"));

  CKestruneDlg running(WindowServices{env,
                                      worker,
                                      with_key,
                                      header_key,
                                      ApplicationIcon(),
                                      ApplicationIconSvg(),
                                      {},
                                      nullptr,
                                      nullptr});
  running.findChild<QLineEdit*>("pathEdit")->setText(sample(set.document) + ".xlsx");
  running.findChild<QLineEdit*>("fileCount")->setText("812");
  running.findChild<QLineEdit*>("encryptPassword")->setText("K7N4N9J7F8B3P8T8K5R8J9K5F4G1W7");
  // No batch is started for this picture: the bars are simply set to 60 and 35, so the result does
  // not depend on timing.
  running.findChild<QProgressBar*>("fileProgress")->setValue(60);
  running.findChild<QProgressBar*>("overallProgress")->setValue(35);
  saved &= Save(running, folder, name("main-running.png"));

  // Dialogs with window as parent are declared after it, so they are destroyed first. In the other
  // order the parent would try to delete an object on the stack.
  MasterKey key_dialog(&window, MasterKeyServices{env, no_key, header_key, ApplicationIcon(),
                                                  ApplicationIconSvg(), nullptr});
  saved &= Save(key_dialog, folder, name("master-key.png"));

  StaticMessage notice(&window);
  notice.SetMessage(sample(Text(TextId::kNoMasterKeyNotice)), 0, kNoticeRed);
  // DoModal would block in exec(), so the notice is filled by hand. The text comes from
  // messageText(), the logic's copy, which has already been cut to the length limit.
  notice.findChild<QLineEdit*>("noticeText")->setText(notice.messageText());
  {
    QPalette palette = notice.findChild<QLineEdit*>("noticeText")->palette();
    // The colour is also set by hand, since the popup's own way of applying it, SetNoticeText, is
    // private.
    palette.setColor(QPalette::Text, QColorOf(kNoticeRed));
    notice.findChild<QLineEdit*>("noticeText")->setPalette(palette);
  }
  saved &= Save(notice, folder, name("notice.png"));

  // Sample figures for the summary: three files processed and one write error. Counters not set
  // here keep their defaults.
  BatchCounters counters;
  counters.processedCount = 3;
  counters.writeErrorCount = 1;
  QMessageBox summary(QMessageBox::NoIcon, QString::fromLatin1(kMessageCaption),
                      QString::fromStdString(FormatRunSummary(RunMode::kEncrypt, counters)),
                      QMessageBox::Ok, &window);
  saved &= Save(summary, folder, name("summary.png"));

  CAboutDlg about(&window, ApplicationIcon());
  saved &= Save(about, folder, name("about.png"));
  return saved ? 0 : 1;
}

}  // namespace
}  // namespace kestrune::ui

int main(int argc, char** argv) {
  // QApplication must exist before any widget. It also removes the options it knows from argc, so
  // "-platform offscreen OUTDIR" still leaves a count of 2 for the check below.
  QApplication application(argc, argv);
  kestrune::ui::PrepareApplication();
  if (argc != 2) {
    std::fprintf(stderr, "usage: kestrune-screenshots OUTDIR\n");
    return 2;
  }
  const QDir folder(QString::fromLocal8Bit(argv[1]));
  // mkpath creates missing parent folders too and succeeds when the folder already exists.
  if (!QDir().mkpath(folder.path())) {
    std::fprintf(stderr, "cannot make %s\n", argv[1]);
    return 1;
  }
  int status = 0;
  for (const kestrune::ui::ScreenshotLanguage& set : kestrune::ui::kScreenshotLanguages) {
    // A failure in one language leaves the status at 1 while the remaining languages are still
    // rendered. Wrong usage has its own status, 2.
    status |= kestrune::ui::Render(folder, set);
  }
  return status;
}
