/* Starts a Java application through the launcher's start sequence on the host, against a real
 * libjvm.so: the Linux counterpart of the launcher's Windows layer (library loading, threads,
 * option encoding, failure reports), used by the real virtual machine tests.
 *
 *   probe_host LIBJVM FOLDER CLASSPATH OPTIONS MAIN-CLASS [ARGUMENT...]
 *
 * CLASSPATH and OPTIONS are configuration texts (%NAME% expanded from the environment).
 * With PROBE_CDS_VERSION set, the class-data options for a runtime of that version follow them:
 * PROBE_CDS_STEP "record" (else a start that maps), PROBE_CDS_ARCHIVE and PROBE_CDS_WORK.
 * It writes "thread stack <bytes>", "exit hook <n>", "failure <id> <argument>" and
 * "details <text>" lines to standard error and ends with the start sequence's exit code. */
#include <dlfcn.h>
#include <limits.h>
#include <pthread.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "class_sharing.h"
#include "jvm_start.h"

static int environment_lookup(void* context, const char* name, text_t* out) {
  (void)context;
  const char* value = getenv(name);
  if (!value) return 0;
  text_append(out, value);
  return 1;
}

/* The virtual machine on Linux reads options as they are: nothing to convert. */
static int encode_as_is(void* context, const char* utf8, int is_path, text_t* out) {
  (void)context, (void)is_path;
  text_append(out, utf8);
  return 1;
}

static int report(void* context, int message_id, const char* argument, const char* details) {
  (void)context;
  fprintf(stderr, "failure %d %s\n", message_id, argument ? argument : "");
  if (details) fprintf(stderr, "details %s\n", details);
  return message_id ? 200 + message_id : 222;
}

static void on_exit_code(int code) {
  fprintf(stderr, "exit hook %d\n", code);
}

typedef struct {
  void (*body)(void*);
  void* argument;
} thread_start_t;

static void* thread_main(void* argument) {
  thread_start_t* start = (thread_start_t*)argument;
  start->body(start->argument);
  return NULL;
}

static int run_thread(void* context, size_t stack_size, void (*body)(void*), void* argument) {
  (void)context;
  fprintf(stderr, "thread stack %zu\n", stack_size);
  pthread_attr_t attributes;
  pthread_t thread;
  thread_start_t start = {body, argument};
  pthread_attr_init(&attributes);
  if (stack_size < PTHREAD_STACK_MIN) stack_size = PTHREAD_STACK_MIN;
  int failed = pthread_attr_setstacksize(&attributes, stack_size) ||
               pthread_create(&thread, &attributes, thread_main, &start);
  pthread_attr_destroy(&attributes);
  if (failed) return 0;
  pthread_join(thread, NULL);
  return 1;
}

/* UTF-8 (assumed well-formed) to zero-terminated UTF-16. */
static jchar* to_utf16(const char* text) {
  size_t length = strlen(text);
  jchar* out = (jchar*)malloc(sizeof(jchar) * (2 * length + 1));
  size_t count = 0;
  const unsigned char* p = (const unsigned char*)text;
  while (out && *p) {
    unsigned long c = *p;
    int extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
    if (extra) c &= 0x3F >> extra;
    ++p;
    for (int i = 0; i < extra && *p; ++i) c = c << 6 | (*p++ & 0x3F);
    if (c >= 0x10000) {
      c -= 0x10000;
      out[count++] = (jchar)(0xD800 + (c >> 10));
      out[count++] = (jchar)(0xDC00 + (c & 0x3FF));
    } else {
      out[count++] = (jchar)c;
    }
  }
  if (out) out[count] = 0;
  return out;
}

int main(int argc, char** argv) {
  if (argc < 6) {
    fprintf(stderr, "usage: %s LIBJVM FOLDER CLASSPATH OPTIONS MAIN-CLASS [ARGUMENT...]\n",
            argv[0]);
    return 2;
  }
  void* library = dlopen(argv[1], RTLD_NOW | RTLD_GLOBAL);
  if (!library) {
    fprintf(stderr, "cannot load %s: %s\n", argv[1], dlerror());
    return 2;
  }
  jvm_host_t host;
  memset(&host, 0, sizeof host);
  void* symbol = dlsym(library, "JNI_CreateJavaVM");
  memcpy(&host.create_vm, &symbol, sizeof symbol);
  if (!host.create_vm) return 2;
  host.run_thread = run_thread;
  host.report = report;
  host.on_exit = on_exit_code;

  jvm_options_t options;
  memset(&options, 0, sizeof options);
  if (jvm_options_build(&options, argv[3], NULL, 0, ':', argv[2], argv[4], "", environment_lookup,
                        NULL, encode_as_is, NULL) != 1) {
    return 2;
  }
  const char* cds_version = getenv("PROBE_CDS_VERSION");
  if (cds_version) {
    const char* step = getenv("PROBE_CDS_STEP");
    const char* archive = getenv("PROBE_CDS_ARCHIVE");
    const char* work = getenv("PROBE_CDS_WORK");
    text_t list = {0};
    int listed = cds_options(cds_method(cds_version),
                             step && strcmp(step, "record") == 0 ? CDS_RECORD : CDS_USE,
                             cds_version, archive ? archive : "", work ? work : "", &list);
    int added = jvm_options_add(&options, text_str(&list), listed, OPTION_TEXT, encode_as_is, NULL);
    text_free(&list);
    if (added != 1) return 2;
  }
  int count = argc - 6;
  jchar** arguments = (jchar**)calloc((size_t)count + 1, sizeof(jchar*));
  for (int i = 0; arguments && i < count; ++i) arguments[i] = to_utf16(argv[6 + i]);
  jvm_launch_t launch = {&options, argv[1], argv[5], (const jchar* const*)arguments, count};
  int code = jvm_start(&host, &launch);
  for (int i = 0; arguments && i < count; ++i) free(arguments[i]);
  free(arguments);
  jvm_options_free(&options);
  return code;
}
