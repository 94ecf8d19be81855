/* Tables of functions taken from a system library on first use instead of imported: loading a
 * library costs start-up time, and most launchers never need these. A table is one list of
 * function names, X(name) each, from which both its slots and its string of names are made, so
 * that the two cannot drift apart. */
#ifndef OSTREL_LAUNCHER_DLL_FUNCTIONS_H
#define OSTREL_LAUNCHER_DLL_FUNCTIONS_H

#include <stddef.h>
#include <windows.h>

/* For a list X(name)...: the slot of each function, with the function's own type. */
#define DLL_FUNCTION_SLOT(name) __typeof__(&name) name;
/* Its names, each ended by a zero. */
#define DLL_FUNCTION_NAME(name) #name "\0"
/* How many there are: 0 DLL_FUNCTION_COUNT... */
#define DLL_FUNCTION_COUNT(name) +1

/* Loads `dll` and fills the `count` slots at `slots` with the functions `names` lists, in order.
 * True when all are there; otherwise false with the reason as the last error (the loader's, or
 * ERROR_PROC_NOT_FOUND). */
int load_dll_functions(const wchar_t* dll, const char* names, void* slots, size_t count);

#endif
