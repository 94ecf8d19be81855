#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/locale.h"

namespace platform {

uint32_t SystemDefaultLcid() {
  return 0x0409;
}
uint32_t AnsiCodePage(uint32_t) {
  return 1252;
}
uint32_t NarrowCodePage() {
  return 65001;
}

}  // namespace platform
