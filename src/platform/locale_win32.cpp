#include <windows.h>

#include "platform/locale.h"

namespace platform {

uint32_t SystemDefaultLcid() {
  return GetSystemDefaultLCID();
}

uint32_t NarrowCodePage() {
  // Every narrow text of the program is UTF-8; the system's interfaces are used in UTF-16.
  return 65001;
}

}  // namespace platform
