#include "ui/qt/application.h"

#include <QApplication>
#include <QFile>
#include <QLibraryInfo>
#include <QLocale>
#include <QProxyStyle>
#include <QStyleFactory>
#include <QTranslator>
#include <iostream>

#include "batch/batch_worker.h"
#include "engine/header_key.h"
#include "keys/master_key_store.h"
#include "platform/process_exposure.h"
#include "platform/single_instance.h"
#include "platform/terminal.h"
#include "ui/qt/main_window.h"

// The icons are compiled into this static library; this makes sure they are linked in.
static void LoadIconResources() { Q_INIT_RESOURCE(kestrune); }

namespace kestrune::ui {

QIcon ApplicationIcon() {
  LoadIconResources();
  QIcon icon;
  for (int size : {16, 22, 32, 48, 64, 128}) {
    icon.addFile(QStringLiteral(":/icons/kestrune-%1.png").arg(size), QSize(size, size));
  }
  return icon;
}

QByteArray ApplicationIconSvg() {
  LoadIconResources();
  QFile file(QStringLiteral(":/icons/kestrune.svg"));
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

namespace {

// Fusion with the narrow button margins of the classic controls the layout was designed for.
class ClassicProportionsStyle final : public QProxyStyle {
 public:
  ClassicProportionsStyle() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))) {}
  int pixelMetric(PixelMetric metric, const QStyleOption* option,
                  const QWidget* widget) const override {
    if (metric == PM_ButtonMargin) return 2;
    return QProxyStyle::pixelMetric(metric, option, widget);
  }
};

}  // namespace

void PrepareApplication() {
  QLocale::setDefault(QLocale(QLocale::Japanese, QLocale::Japan));
  auto* translator = new QTranslator(qApp);
  if (translator->load(QLocale(QLocale::Japanese), QStringLiteral("qtbase"), QStringLiteral("_"),
                       QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
    QApplication::installTranslator(translator);
  }
  QApplication::setStyle(new ClassicProportionsStyle);
  QApplication::setWindowIcon(ApplicationIcon());
}

int CKestruneApp::InitInstance(int argc, char** argv) {
  const std::unique_ptr<FileLock> instance = AcquireSingleInstanceLock(env_);
  if (!instance) return 0;

  QApplication application(argc, argv);
  // Qt has taken its own options out of argv. PATH PASSWORD: the window keeps the password
  // and wipes it; other processes no longer see it on the command line.
  std::vector<std::string> arguments = ProgramArguments(argc, argv);
  if (arguments.size() == 2) BlankCommandLineArgument(argc, argv, 2);
  PrepareApplication();
  const std::string header_key = ResolveHeaderKey(env_);
  MasterKeyInForce master_key;
  master_key.Set(LoadMasterKey(env_, header_key));

  BatchWorker worker(env_);
  {
    CKestruneDlg window(WindowServices{env_, worker, master_key, header_key, ApplicationIcon(),
                                       ApplicationIconSvg(), std::move(arguments), nullptr,
                                       &std::cerr});
    window.show();
    window.exec();
    worker.targetList().ClearTargetList();
  }
  return 0;
}

}  // namespace kestrune::ui
