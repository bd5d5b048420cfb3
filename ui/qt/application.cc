#include "ui/qt/application.h"

#include <QApplication>
#include <QFile>
#include <QLibraryInfo>
#include <QLocale>
#include <QProxyStyle>
#include <QStyleFactory>
#include <QTranslator>
#include <optional>

#include "platform/process_exposure.h"
#include "platform/terminal.h"
#include "texts/language_choice.h"
#include "ui/qt/deadline_picker.h"
#include "ui/qt/main_window.h"
#include "ui/window/window_session.h"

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

// The Qt side of the session: the QApplication, made once the guard is held and kept until the
// session ends.
class QtWindowSession final : public WindowSessionHost {
 public:
  QtWindowSession(int& argc, char** argv) : argc_(argc), argv_(argv) {}

  std::vector<std::string> ArgumentsAsGiven() override { return ProgramArguments(argc_, argv_); }

  std::vector<std::string> StartToolkit() override {
    application_.emplace(argc_, argv_);
    // Qt has taken its own options out of argv.
    std::vector<std::string> arguments = ProgramArguments(argc_, argv_);
    if (HoldsPassword(arguments)) BlankCommandLineArgument(argc_, argv_, 2);
    PrepareApplication();
    return arguments;
  }

  void RunMainWindow(MainWindowSettings settings) override {
    CKestruneDlg window(WindowServices{settings.env, settings.worker, settings.masterKey,
                                       std::move(settings.header_key), ApplicationIcon(),
                                       ApplicationIconSvg(), std::move(settings.arguments), nullptr,
                                       settings.diagnostics, settings.open_handoff});
    window.show();
    window.exec();
  }

  void EndToolkit() override { application_.reset(); }

 private:
  int& argc_;
  char** argv_;
  std::optional<QApplication> application_;
};

}  // namespace

void PrepareApplication() {
  // Qt's own words (the calendar, the standard buttons) in the window's language.
  QLocale::setDefault(WindowLocale());
  if (ProcessLanguage() == Language::kJapanese) {
    auto* translator = new QTranslator(qApp);
    if (translator->load(QLocale(QLocale::Japanese), QStringLiteral("qtbase"), QStringLiteral("_"),
                         QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
      QApplication::installTranslator(translator);
    }
  }
  QApplication::setStyle(new ClassicProportionsStyle);
  QApplication::setWindowIcon(ApplicationIcon());
}

void CKestruneApp::InitInstance(int argc, char** argv) {
  QtWindowSession session(argc, argv);
  RunWindowSession(env_, session);
}

}  // namespace kestrune::ui
