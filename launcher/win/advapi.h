#ifndef OSTREL_LAUNCHER_ADVAPI_H
#define OSTREL_LAUNCHER_ADVAPI_H

#include <windows.h>
/* windows.h first: aclapi.h needs its types. */
#include <aclapi.h>

#include "dll_functions.h"

/* The security, registry, service and event log functions the launcher uses, from advapi32.
 * The library is loaded on first use, not imported: a launcher that finds its runtime without
 * the registry, and runs no service, never loads it. */
#define ADVAPI_FUNCTIONS(X)        \
  X(RegOpenKeyExW)                 \
  X(RegGetValueW)                  \
  X(RegEnumKeyExW)                 \
  X(RegCloseKey)                   \
  X(RegSetKeyValueW)               \
  X(RegDeleteKeyW)                 \
  X(OpenProcessToken)              \
  X(GetTokenInformation)           \
  X(GetLengthSid)                  \
  X(EqualSid)                      \
  X(IsWellKnownSid)                \
  X(GetAce)                        \
  X(InitializeAcl)                 \
  X(AddAccessAllowedAceEx)         \
  X(InitializeSecurityDescriptor)  \
  X(SetSecurityDescriptorOwner)    \
  X(SetSecurityDescriptorDacl)     \
  X(SetSecurityDescriptorControl)  \
  X(GetSecurityInfo)               \
  X(OpenSCManagerW)                \
  X(CreateServiceW)                \
  X(OpenServiceW)                  \
  X(ChangeServiceConfig2W)         \
  X(ControlService)                \
  X(DeleteService)                 \
  X(CloseServiceHandle)            \
  X(StartServiceCtrlDispatcherW)   \
  X(RegisterServiceCtrlHandlerExW) \
  X(SetServiceStatus)              \
  X(RegisterEventSourceW)          \
  X(ReportEventW)

typedef struct {
  ADVAPI_FUNCTIONS(DLL_FUNCTION_SLOT)
} advapi_t;

/* Filled by advapi_load; call through it only once that has returned true. */
extern advapi_t advapi;

/* Loads advapi32 and every function of `advapi` the first time; true when all are there.
 * Otherwise false with the reason as the last error (the loader's, or ERROR_PROC_NOT_FOUND),
 * every time it is asked, so that a caller fails as it would when the call itself failed. */
int advapi_load(void);

/* The security identifier of the user this process runs as, allocated; null, with the reason as
 * the last error, on failure. */
PSID advapi_current_user(void);

#endif
