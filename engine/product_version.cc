/*
 * Joins the caller's program name and two build-time constants into one version line.
 */
#include "engine/product_version.h"

#include "build_settings.h"

namespace kestrune {

std::string VersionLine(std::string_view program_name) {
  return std::string(program_name) + " " + build::kVersion + " (build " + build::kBuildId + ")";
}

}  // namespace kestrune
