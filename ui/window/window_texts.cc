/*
 * Builds the about box's two lines by filling catalogue texts with the version and contact address
 * from the build settings.
 */
#include "ui/window/window_texts.h"

#include "build_settings.h"
#include "texts/text_catalogue.h"

namespace kestrune::ui {

std::string AboutMakerLine() {
  return FormatText(TextId::kAboutMakerLine, {{"version", build::kVersion}});
}

std::string AboutContactLine() {
  return FormatText(TextId::kAboutContactLine, {{"address", build::kContactAddress}});
}

}  // namespace kestrune::ui
