/*
 * Fills pointer slots from a library, walking the zero-separated names in step and stopping at the
 * first one missing.
 */
#include "dll_functions.h"

#include <string.h>

int load_dll_functions(const wchar_t* dll, const char* names, void* slots, size_t count) {
  HMODULE module = LoadLibraryExW(dll, NULL, 0);
  if (!module) return 0;
  for (size_t i = 0; i < count; ++i, names += strlen(names) + 1) {
    FARPROC function = GetProcAddress(module, names);
    if (!function) return 0;
    memcpy((char*)slots + i * sizeof function, &function, sizeof function);
  }
  /* The library stays loaded because the slots point into it. */
  return 1;
}
