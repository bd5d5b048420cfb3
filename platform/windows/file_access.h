// The DACL of an open file, read and given through its handle, in the form FileAccess carries
// it: a self-relative security descriptor, kept only when the DACL is protected or has entries
// of its own. A file that only inherits from its folder carries none, so a file given its
// access keeps inheriting from its own folder. Stateless; safe from any thread.
#pragma once

#include <windows.h>

#include <cstdint>
#include <vector>

#include "platform/status.h"

namespace kestrune {

// Needs READ_CONTROL on the handle. *dacl is empty when the file only inherits (or the file
// system keeps no DACL).
Status ReadOwnDaclThroughHandle(HANDLE handle, std::vector<std::uint8_t>* dacl);
// Gives the file the DACL `dacl` holds, protected or not as it was; nothing when it is empty.
// Needs WRITE_DAC (and READ_CONTROL) on the handle.
Status SetOwnDaclThroughHandle(HANDLE handle, const std::vector<std::uint8_t>& dacl);

}  // namespace kestrune
