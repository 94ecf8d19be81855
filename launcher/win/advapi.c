/*
 * Fills the table `advapi` with functions from advapi32.dll on the first request and remembers the
 * outcome for later ones. advapi_current_user asks for that loading itself before it reads the
 * process's token through the table.
 */
#include "advapi.h"

#include <stdlib.h>
#include <string.h>

advapi_t advapi;

static const char advapi_names[] = ADVAPI_FUNCTIONS(DLL_FUNCTION_NAME);

int advapi_load(void) {
  static int tried;
  static DWORD error; /* ERROR_SUCCESS, or why the library or a function is missing */
  if (!tried) {
    error =
        load_dll_functions(L"advapi32.dll", advapi_names, &advapi, sizeof advapi / sizeof(FARPROC))
            ? ERROR_SUCCESS
            : GetLastError();
    tried = 1;
  }
  SetLastError(error);
  return error == ERROR_SUCCESS;
}

PSID advapi_current_user(void) {
  HANDLE token;
  if (!advapi_load() || !advapi.OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) {
    return NULL;
  }
  union {
    TOKEN_USER user;
    unsigned char bytes[sizeof(TOKEN_USER) + SECURITY_MAX_SID_SIZE];
  } info;
  DWORD used = 0;
  PSID sid = NULL;
  if (advapi.GetTokenInformation(token, TokenUser, &info, sizeof info, &used)) {
    /* The identifier lies inside `info`, which ends with this function, so the caller gets a copy
       to free. */
    DWORD length = advapi.GetLengthSid(info.user.User.Sid);
    sid = malloc(length);
    if (sid) memcpy(sid, info.user.User.Sid, length);
  }
  CloseHandle(token);
  return sid;
}
