/* What the generator wrote into the launcher: the configuration table (ids 1001 to 1043, neutral
 * language) and the 21 messages (one string table per language). */
#ifndef OSTREL_LAUNCHER_RESOURCES_H
#define OSTREL_LAUNCHER_RESOURCES_H

#include <wchar.h>

/// Reads every configuration value once and logs each; returns 0 when the table is missing.
int config_load(void);
/// The value of a configuration id as UTF-8: "" for the empty marker or a missing entry.
const char* config_text(int id);
/// The value of a numeric configuration id; `fallback` when it is not a number or lies outside
/// the signed 32-bit range.
long config_number(int id, long fallback);

/// Message `id` (1 to 21) in the user's interface language, else the primary language, the
/// system's, any language the launcher carries, and last the built-in English text.
const wchar_t* message_text(int id);

#endif
