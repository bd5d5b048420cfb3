// kestrune-desktop-files OUTDIR PROGRAM: writes the system-wide desktop entry (kestrune.desktop,
// starting PROGRAM), the MIME package (kestrune.xml) and KDE's service menu
// (kestrune-open.desktop, starting PROGRAM) into OUTDIR for the package build. The first two are
// the texts the per-user registration writes, so the two never drift apart.
#include <fstream>
#include <iostream>
#include <string>

#include "keys/file_type_registration.h"

namespace {

bool WriteTextFile(const std::string& path, const std::string& text) {
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file << text;
  file.close();
  if (!file) std::cerr << "kestrune-desktop-files: cannot write " << path << '\n';
  return static_cast<bool>(file);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: kestrune-desktop-files OUTDIR PROGRAM\n";
    return 2;
  }
  const std::string folder = argv[1];
  const bool written =
      WriteTextFile(folder + "/" + kestrune::kDesktopEntryName,
                    kestrune::DesktopEntryText(argv[2])) &&
      WriteTextFile(folder + "/kestrune.xml", kestrune::MimePackageText()) &&
      WriteTextFile(folder + "/" + kestrune::kServiceMenuName, kestrune::ServiceMenuText(argv[2]));
  return written ? 0 : 1;
}
