// How much text one resource of the launcher's script can carry whole.
#pragma once

#include <cstddef>

/// UTF-16 units in one string table entry: its length is stored in 16 bits.
constexpr size_t kStringEntryUnits = 65535;

/// UTF-16 units of one launcher message: an entry less the terminating zero unit it carries.
constexpr size_t kMessageUnits = kStringEntryUnits - 1;

/// UTF-16 units of the version texts together. The whole version resource states its size in 16
/// bits, as bytes: the resource compiler wraps a larger one around without a word. With the names,
/// headers and fixed part, texts of this many UTF-16 units together stay well below 65,535 bytes.
constexpr size_t kVersionTextUnits = 32000;
