/*
 * Supplies an empty body on POSIX, so calling it changes nothing.
 */
#include "platform/library_search.h"

namespace kestrune {

void LoadLibrariesOnlyFromSystem() {}

}  // namespace kestrune
