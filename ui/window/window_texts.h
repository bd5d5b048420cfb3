// The About box's two lines, in the process's language (the other texts the window shows are in
// the catalogue, text_catalogue.h).
#pragma once

#include <string>

namespace kestrune::ui {

// The About box's maker line (product, version, year and maker) and contact line.
std::string AboutMakerLine();
std::string AboutContactLine();

}  // namespace kestrune::ui
