// The one stored setting: the trace file. On Windows the registry value "TraceFile" under
// HKEY_CURRENT_USER\Software\Tarnwick\Korvane; elsewhere key TraceFile of section [General] in
// $XDG_CONFIG_HOME/Tarnwick/Korvane.conf.
#pragma once

#include <string>

namespace platform {

/// Opens (creating when missing) the vendor key and reads the trace file name from the product
/// subkey; empty when the subkey or value is missing.
std::string ReadTraceFileSetting();

}  // namespace platform
