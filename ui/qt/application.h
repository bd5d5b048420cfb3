// CKestruneApp: the process's frame on Linux, the window session (ui/window/window_session.h)
// with Qt as its toolkit; and the application's icon and look. Thread rule: the main thread.
#pragma once

#include <QByteArray>
#include <QIcon>

#include "platform/env.h"

namespace kestrune::ui {

// The product's icon at every size, and its scalable drawing for the desktop entry.
QIcon ApplicationIcon();
QByteArray ApplicationIconSvg();
// Qt's own Japanese texts for its standard buttons, the Japanese locale and the style whose
// palettes give the windows their colours. Call once after the QApplication is made.
void PrepareApplication();

class CKestruneApp {
 public:
  explicit CKestruneApp(Env& env) : env_(env) {}
  // Runs the program with its command line (its exit status is then 0).
  void InitInstance(int argc, char** argv);

 private:
  Env& env_;
};

}  // namespace kestrune::ui
