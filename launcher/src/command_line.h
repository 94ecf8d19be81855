/* Splits a Windows command line (UTF-16) into arguments by the rules of the C run-time and
 * CommandLineToArgvW, so that the launcher needs no shell library at start-up, and joins
 * arguments into one that those rules read back unchanged. */
#ifndef OSTREL_LAUNCHER_COMMAND_LINE_H
#define OSTREL_LAUNCHER_COMMAND_LINE_H

#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef unsigned short utf16_t;

/// The arguments of `line`, the program name first, as one allocation (free it with free):
/// `*count` zero-terminated texts follow the pointer array. Null when memory runs out.
/// Rules: the program name runs to the next space or tab, or between quotes without escapes;
/// then arguments are separated by spaces and tabs outside quotes; 2n backslashes and a quote
/// give n backslashes and open or close quoting; 2n+1 backslashes and a quote give n
/// backslashes and a literal quote; other backslashes are literal; "" inside quotes is a
/// literal quote.
utf16_t** split_command_line(const utf16_t* line, int* count);

/// The command line of `count` arguments (the program first, a full path that ends in a file
/// name), each in the form split_command_line, CommandLineToArgvW and the C run-time read back
/// as that very argument: as it is when it is not empty and holds no blank or quote, else in
/// quotes, each quote after a backslash and the backslashes before a quote or the closing quote
/// doubled. One allocation (free it with free); null when memory runs out.
utf16_t* join_command_line(const utf16_t* const* args, int count);

#ifdef __cplusplus
}
#endif

#endif
