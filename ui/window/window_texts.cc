#include "ui/window/window_texts.h"

#include "build_settings.h"

namespace kestrune::ui {

std::string AboutMakerLine() {
  return std::string("ケストルーン ") + build::kVersion + " 2026 Brevanta";
}

std::string AboutContactLine() { return std::string("お問合せ ") + build::kContactAddress; }

}  // namespace kestrune::ui
