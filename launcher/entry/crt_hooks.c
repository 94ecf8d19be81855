/* Two hooks of the MinGW start-up code (crt2.o), defined by the launcher's start-up objects so
 * that the linker takes them from here instead of from libmingw32's general versions. Each
 * start-up object includes this file; the link line puts it ahead of the libraries.
 *
 * Together the general versions are about 3 KB of every launcher, for work a launcher never has. */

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

/* The math-error hook of the C run-time. The start-up code installs it only when
 * _MINGW_INSTALL_DEBUG_MATHERR is set, which no launcher does; 0 asks for the default handling,
 * which is also what the general version does when it is not installed. */
struct _exception;
int _matherr(struct _exception* error);
int _matherr(struct _exception* error) {
  (void)error;
  return 0;
}
