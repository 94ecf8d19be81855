/* The start-up code of a launcher, in place of the C run-time's (crt2.o): each start-up object
 * includes this file and defines the entry point the linker starts the image at. A launcher
 * needs little of the general start-up code: it reads its command line from the system, has no
 * constructors and no thread-local variables, and uses msvcrt.dll, which makes itself ready when
 * it is loaded. What it keeps, it keeps here: about 5 KB less per launcher, and no .CRT, .tls,
 * .pdata or .xdata section.
 *
 * Names of the library's own start-up parts are defined here on purpose: should anything in a
 * launcher ever need the library's thread-key destructors, the linker takes that library object
 * for its other symbols too, and the second definition stops the link. */

#include <stdlib.h>
#include <windows.h>

#include "runtime.h"

/* The pseudo-relocation pass patches addresses of data that the image imports from a DLL
 * without declaring it imported. The runtime declares every import, so the linker's list is
 * empty and there is nothing to patch. Should a change ever make the list non-empty, the
 * launcher stops at once rather than run with unpatched addresses. The linker refers to this
 * name whenever it makes the list. */
extern char __RUNTIME_PSEUDO_RELOC_LIST__;
extern char __RUNTIME_PSEUDO_RELOC_LIST_END__;

void _pei386_runtime_relocator(void);
void _pei386_runtime_relocator(void) {
  if (&__RUNTIME_PSEUDO_RELOC_LIST__ != &__RUNTIME_PSEUDO_RELOC_LIST_END__) __builtin_trap();
}

/* Resets the x87 unit, as the library's _fpreset does (whose object would bring unwind sections
 * of its own). */
static void reset_x87(void) {
  __asm__ volatile("fninit");
}

/* Every new thread of the process, the virtual machine's among them, starts with its x87 unit
 * reset, as the first thread does below and as under the general start-up code. The name is the
 * library's thread callback, which also runs the thread-key destructors (see above). */
int __mingw_TLScallback(void* module, unsigned long reason, void* reserved);
int __mingw_TLScallback(void* module, unsigned long reason, void* reserved) {
  (void)module, (void)reserved;
  if (reason == DLL_THREAD_ATTACH) reset_x87();
  return 1;
}

static void NTAPI thread_callback(PVOID module, DWORD reason, PVOID reserved) {
  __mingw_TLScallback(module, reason, reserved);
}

/* The image's TLS directory, which the linker finds by this name: no thread-local data, one
 * callback. */
ULONG _tls_index;
static const PIMAGE_TLS_CALLBACK tls_callbacks[] = {thread_callback, NULL};
extern const IMAGE_TLS_DIRECTORY _tls_used;
const IMAGE_TLS_DIRECTORY _tls_used = {0, 0, (ULONG_PTR)&_tls_index, (ULONG_PTR)tls_callbacks,
                                       0, 0};

/* msvcrt's own: whether its fatal errors go to a message box (2) or to standard error (1). */
__declspec(dllimport) void __cdecl __set_app_type(int type);

/* Runs the launcher and ends the process through msvcrt's exit, as the general start-up code
 * does after main. */
__attribute__((noreturn)) static void start(int windowed) {
  _pei386_runtime_relocator();
  __set_app_type(windowed ? 2 : 1);
  reset_x87();
  /* Keeps the TLS directory, which nothing else refers to, from the linker's removal of unused
   * sections. */
  __asm__ volatile("" : : "r"(&_tls_used));
  exit(launcher_run(windowed));
}
