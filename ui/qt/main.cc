// kestrune: the desktop window.
#include <iostream>
#include <string_view>

#include "engine/product_version.h"
#include "platform/env.h"
#include "platform/process_exposure.h"
#include "ui/qt/application.h"

int main(int argc, char** argv) {
  kestrune::KeepSecretsOutOfDumps();
  // Answered before the single-instance lock and Qt, so it works without a display.
  if (argc >= 2 && std::string_view(argv[1]) == "--version") {
    std::cout << kestrune::VersionLine("kestrune") << '\n';
    return std::cout.flush() ? 0 : 1;
  }
  kestrune::ui::CKestruneApp application(*kestrune::DefaultEnv());
  application.InitInstance(argc, argv);
  return 0;
}
