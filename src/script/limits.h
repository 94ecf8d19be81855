// How much text one resource of the launcher's script can carry whole.
#pragma once

#include <cstddef>

/// UTF-16 units in one string table entry: its length is stored in 16 bits.
constexpr size_t kStringEntryUnits = 65535;
