/* The optional pieces of the launcher runtime. Code that only some settings reach (the splash
 * screen, the service, single instance, the embedded JAR files) is compiled apart from the
 * one-unit runtime, each piece as a whole program of its own (splash.o, service.o, instance.o,
 * jars.o of the toolchain folder), and the generator links a piece only into a launcher whose
 * settings use it. Every other launcher gets the piece's stand-in from libruntime.a or
 * libbundle.a (see stand_in/), which does what the piece does for a launcher without that
 * setting.
 *
 * Both sides are whole programs, which keep only what is marked visible: a piece marks its entry
 * points with PIECE_ENTRY, and the runtime keeps visible the functions and tables of its own
 * that the pieces call, listed below (each kept whole, which costs the runtime about 1 KB). */
#ifndef OSTREL_LAUNCHER_PIECES_H
#define OSTREL_LAUNCHER_PIECES_H

#define PIECE_ENTRY __attribute__((externally_visible))

#ifdef OSTREL_RUNTIME_CORE
#include <windows.h>

#include "advapi.h"
#include "command_line.h"
#include "folder_name.h"
#include "launch_options.h"
#include "log.h"
#include "private_folder.h"
#include "report.h"
#include "resources.h"
#include "text.h"
#include "window_api.h"
#include "wtext.h"

/* The configuration, the log and the messages. */
PIECE_ENTRY const char* config_text(int id);
PIECE_ENTRY long config_number(int id, long fallback);
PIECE_ENTRY void log_line(const char* label, const char* value);
PIECE_ENTRY void log_wide(const char* label, const wchar_t* value);
PIECE_ENTRY void log_number(const char* label, long value);
PIECE_ENTRY void log_close(void);
PIECE_ENTRY int report_failure(int message_id, const wchar_t* argument, const wchar_t* details);
PIECE_ENTRY int report_system_failure(int message_id, const wchar_t* argument, unsigned long error,
                                      const wchar_t* note);
PIECE_ENTRY wchar_t* message_filled(int message_id, const wchar_t* argument);
PIECE_ENTRY void report_notice(int message_id, const wchar_t* argument);

/* Texts. */
PIECE_ENTRY void text_append_n(text_t* text, const char* bytes, size_t count);
PIECE_ENTRY const char* text_str(const text_t* text);
PIECE_ENTRY void text_free(text_t* text);
PIECE_ENTRY wchar_t* utf8_to_wide(const char* s);
PIECE_ENTRY char* wide_to_utf8(const wchar_t* s);
PIECE_ENTRY wchar_t* ansi_to_wide(const char* s);
PIECE_ENTRY wchar_t* wide_join(const wchar_t* a, const wchar_t* b, const wchar_t* c);
PIECE_ENTRY wchar_t* wide_module_path(void);
PIECE_ENTRY int is_valid_utf8(const char* bytes, size_t size);
PIECE_ENTRY utf16_t** split_command_line(const utf16_t* line, int* count);
PIECE_ENTRY void jni_class_name(const char* class_name, text_t* out);

/* Folder names and the folders only this user can use. */
PIECE_ENTRY unsigned long long folder_hash(unsigned long long hash, const void* bytes, size_t size);
PIECE_ENTRY void folder_hash_text(unsigned long long hash, char out[17]);
PIECE_ENTRY DWORD private_folder_check(const wchar_t* path, HANDLE folder, PSID user, PACL* dacl,
                                       PSECURITY_DESCRIPTOR* found, const char** note);
PIECE_ENTRY DWORD private_folder_open(const wchar_t* path, PSID user, int* only_user, HANDLE* hold,
                                      const char** note);

/* The system functions loaded on first use. */
PIECE_ENTRY extern advapi_t advapi;
PIECE_ENTRY int advapi_load(void);
PIECE_ENTRY PSID advapi_current_user(void);
PIECE_ENTRY extern window_api_t window_api;
PIECE_ENTRY int window_api_load(void);
PIECE_ENTRY HWND window_find(DWORD process, HWND skip, int unowned);
#endif

#endif
