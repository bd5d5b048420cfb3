// kestrune: the desktop window.
#include "platform/env.h"
#include "ui/application.h"

// The value InitInstance returns becomes the exit code of the process.
int main(int argc, char** argv) {
  kestrune::ui::CKestruneApp application(*kestrune::DefaultEnv());
  return application.InitInstance(argc, argv);
}
