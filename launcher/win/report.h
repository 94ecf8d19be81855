/* Shows a failure: windowed launchers through the error dialog (id 1: message in control 1001,
 * details in 1002, the launcher's icon in 1000), console launchers on standard error. The window
 * library is loaded only when a window is shown or brought to the front. */
#ifndef OSTREL_LAUNCHER_REPORT_H
#define OSTREL_LAUNCHER_REPORT_H

#include <wchar.h>

/// Exit code of a launcher whose failure was message n: kFailureExitBase + n. Failures without
/// an entry in the message table have built-in texts and ids of their own: memory running out
/// (0, kOutOfMemoryExit) and a service that cannot be installed or removed (kServiceNotInstalled,
/// kServiceNotRemoved; kServiceFailureExit).
enum { kFailureExitBase = 200, kOutOfMemoryExit = 222, kServiceFailureExit = 223 };
enum { kServiceNotInstalled = -1, kServiceNotRemoved = -2 };

/// Chooses the dialog or standard error; `error_handle` is where console text goes.
void report_init(int windowed, void* error_handle);

/// Shows message `message_id` with `argument` in place of its %s and `details` (may be null)
/// below it; logs both. Message id 0 is memory running out, with what was being prepared as its
/// argument; kServiceNotInstalled and kServiceNotRemoved take the service name. Returns the exit
/// code for that failure.
int report_failure(int message_id, const wchar_t* argument, const wchar_t* details);

/// report_failure with the argument and the details (may be null; empty counts as none) in UTF-8.
int report_failure_utf8(int message_id, const char* argument, const char* details);

/// Message 4 with the lowest version and the candidates looked at (UTF-8). When `page` (an https
/// address, UTF-8; may be null) is given, a windowed launcher asks in a message box whether to
/// open it and opens it on yes; a console launcher names it on standard error. Returns the exit
/// code.
int report_no_java(const char* minimum, const char* details, const char* page);

/// report_failure with the system's text for the Windows error code `error` as the details,
/// after `note` when one is given.
int report_system_failure(int message_id, const wchar_t* argument, unsigned long error,
                          const wchar_t* note);

/// Message `message_id` with `argument` in place of its %s, as a new text (null when memory ran
/// out).
wchar_t* message_filled(int message_id, const wchar_t* argument);

/// Shows message `message_id` as information, not as a failure: a message box titled
/// `argument` for windowed launchers, standard output for console launchers.
void report_notice(int message_id, const wchar_t* argument);

/// Writes `text` (UTF-8), a problem that does not stop the start, as a line to standard error as
/// it is after the output is set up (a windowed launcher's automatic output file), and logs it
/// as `warning <text>`.
void report_warning(const char* text);

#endif
