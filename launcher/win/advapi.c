#include "advapi.h"

#include <string.h>

advapi_t advapi;

#define ADVAPI_NAME(name) #name "\0"
static const char advapi_names[] = ADVAPI_FUNCTIONS(ADVAPI_NAME);
#undef ADVAPI_NAME

int advapi_load(void) {
  static int tried;
  static DWORD error; /* ERROR_SUCCESS, or why the library or a function is missing */
  if (tried) {
    SetLastError(error);
    return error == ERROR_SUCCESS;
  }
  HMODULE module = LoadLibraryW(L"advapi32.dll");
  const char* name = advapi_names;
  error = ERROR_SUCCESS;
  for (char* slot = (char*)&advapi; slot < (char*)(&advapi + 1); slot += sizeof(FARPROC)) {
    FARPROC function = module ? GetProcAddress(module, name) : NULL;
    if (!function) {
      error = GetLastError();
      break;
    }
    memcpy(slot, &function, sizeof function);
    name += strlen(name) + 1;
  }
  tried = 1;
  SetLastError(error);
  return error == ERROR_SUCCESS;
}
