/* What the Java search looked at and why it passed over each runtime: the details shown below
 * the "no suitable Java" message and written to the diagnostic log. Texts are UTF-8. */
#ifndef OSTREL_LAUNCHER_CANDIDATE_REPORT_H
#define OSTREL_LAUNCHER_CANDIDATE_REPORT_H

#include "text.h"

#ifdef __cplusplus
extern "C" {
#endif

/// Appends one candidate to `lines`: "<source>: <path>", CR LF, the reason indented by four
/// blanks and CR LF. `source` names where the candidate came from ("bundled", "JAVA_HOME",
/// "registry <key>", "PATH", ...). The reason has a line of its own so that it stays in view
/// in the error dialog's text box however long the path is.
void candidate_report_add(text_t* lines, const char* source, const char* path, const char* reason);

/// Appends the details to `out`: a heading and the `lines` of candidate_report_add, or, when the
/// search passed over no candidate, the names of the places it searched (`places`: the digits
/// 0 to 5, in order, as search_places gives them).
void candidate_report_text(const char* lines, const char* places, text_t* out);

/// True when `url` can name the page where a Java runtime is downloaded: an https address
/// ("https://" in any letter case, then a host) without blanks, control characters or quotes.
int is_download_page(const char* url);

#ifdef __cplusplus
}
#endif

#endif
