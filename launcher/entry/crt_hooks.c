/* Hooks of the MinGW start-up code (crt2.o), defined by the launcher's start-up objects so that
 * the linker takes them from here instead of from libmingw32's general versions. Each start-up
 * object includes this file; the link line puts it ahead of the libraries.
 *
 * Together the general versions are about 4 KB of every launcher, for work a launcher never has.
 * Should anything in a launcher ever need the library's TLS or math-error code, the linker takes
 * that library object for its other symbols too, and the second definition of the hook stops the
 * link; the pseudo-relocation pass guards itself at run time (below). */

#include <float.h>

/* The pseudo-relocation pass patches addresses of data that the image imports from a DLL
 * without declaring it imported. The runtime declares every import, so the linker's list is
 * empty and there is nothing to patch. Should a change ever make the list non-empty, the
 * launcher stops at once rather than run with unpatched addresses. */
extern char __RUNTIME_PSEUDO_RELOC_LIST__;
extern char __RUNTIME_PSEUDO_RELOC_LIST_END__;

void _pei386_runtime_relocator(void);
void _pei386_runtime_relocator(void) {
  if (&__RUNTIME_PSEUDO_RELOC_LIST__ != &__RUNTIME_PSEUDO_RELOC_LIST_END__) __builtin_trap();
}

/* The math-error hook of the C run-time, and the function that installs it. The start-up code
 * installs it only when _MINGW_INSTALL_DEBUG_MATHERR is set, which no launcher does; 0 asks for
 * the default handling, which is also what the general version does when it is not installed. */
struct _exception;
int _matherr(struct _exception* error);
int _matherr(struct _exception* error) {
  (void)error;
  return 0;
}
void __mingw_setusermatherr(int (*hook)(struct _exception*));
void __mingw_setusermatherr(int (*hook)(struct _exception*)) {
  (void)hook;
}

/* The callback the start-up code's TLS support makes for every thread of the process. The
 * general version also keeps the destructors of thread keys, which a launcher never registers,
 * under a critical section of its own. What remains is the reset of each new thread's x87 unit,
 * which the start-up code does for the first thread. */
int __mingw_TLScallback(void* module, unsigned long reason, void* reserved);
int __mingw_TLScallback(void* module, unsigned long reason, void* reserved) {
  (void)module, (void)reserved;
  if (reason == 2 /* DLL_THREAD_ATTACH */) _fpreset();
  return 1;
}
