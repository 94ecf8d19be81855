/* The extraction's stand-in, for launchers that carry no JAR files (no raw-data resource 1):
 * nothing is extracted. */
#include "embedded_jars.h"

int extract_embedded_jars(const wchar_t* folder, text_t* extracted, int* count) {
  (void)folder, (void)extracted, (void)count;
  return 0;
}
