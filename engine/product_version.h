// The line both programs print for --version, from the values fixed when the product was built
// (build_settings.h). Pure; safe from any thread.
#pragma once

#include <string>
#include <string_view>

namespace kestrune {

// "PROGRAM 2.0.0.0 (build ID)", without a line ending.
std::string VersionLine(std::string_view program_name);

}  // namespace kestrune
