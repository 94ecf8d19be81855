/* What the generator writes into every launcher and the launcher runtime reads back.
 * Included by the generator (C++) and by the runtime (C); change both sides together. */
#ifndef OSTREL_LAUNCHER_CONTRACT_H
#define OSTREL_LAUNCHER_CONTRACT_H

/* String ids of the configuration table (neutral language). */
enum {
  CFG_JVM_MIN_VER = 1001,
  CFG_JVM_DLL = 1002,
  CFG_JVM_OPTIONS = 1003,
  CFG_CLASSPATH = 1004,
  CFG_JVM_SEARCH_ORDER = 1005,
  CFG_SETTING_1006 = 1006,
  CFG_EXTRACT_JARS_LOCAL = 1007,
  CFG_INSTALL_CMD = 1008,
  CFG_UNINSTALL_CMD = 1009,
  CFG_SERVICE_MODE_ARG = 1010,
  CFG_SETTING_1011 = 1011,
  CFG_MAIN_CLASS = 1012, /* encoded with the folder key */
  CFG_SINGLE_INSTANCE = 1013,
  CFG_DOWNLOAD_PAGE = 1014, /* https address offered when no Java is found */
  CFG_SETTING_1015 = 1015,
  CFG_SETTING_1016 = 1016,
  CFG_SERVICE_NAME = 1017,
  CFG_SERVICE_DESC = 1018,
  CFG_SERVICE_STOP_CLASS = 1019,    /* class of the static stop method; empty: System.exit(0) */
  CFG_SERVICE_STOP_METHOD = 1020,   /* its name; empty: stop */
  CFG_SERVICE_STOP_TIMEOUT = 1021,  /* seconds a stop may take; 0: 20 */
  CFG_SERVICE_RESTART_DELAY = 1022, /* seconds before a restart after a failure; 0: 10 */
  CFG_SERVICE_RESTARTS = 1023,      /* restarts: 0 after every failure, n at most n, -1 none */
  CFG_SERVICE_DEPENDENCY = 1024,
  CFG_STDOUT_TYPE = 1025,
  CFG_STDERR_TYPE = 1026,
  CFG_STDOUT_FILE = 1027,
  CFG_STDERR_FILE = 1028,
  CFG_SETTING_1029 = 1029,
  CFG_SPLASH_TITLE = 1030,
  CFG_SPLASH_WATCH = 1031,
  CFG_SPLASH_TIMEOUT = 1032,
  CFG_SETTING_1033 = 1033,
  CFG_SERVICE_RESET_PERIOD = 1034, /* seconds without failure that reset the count; 0: a day */
  CFG_SETTING_1035 = 1035,
  CFG_SERVICE_ONLY = 1036, /* not 0: without arguments the program refuses to run (message 21) */
  CFG_SETTING_1037 = 1037,
  CFG_SETTING_1038 = 1038,
  CFG_SETTING_1039 = 1039,
  CFG_SETTING_1040 = 1040,
  CFG_SETTING_1041 = 1041,
  CFG_STDOUT_APPEND = 1042,
  CFG_STDERR_APPEND = 1043,
  CFG_CLASS_DATA_SHARING = 1044, /* 0: off; 1, empty or any other: automatic archive */
  CFG_FIRST = 1001,
  CFG_LAST = 1044
};

/* The text that marks an empty configuration value. */
#define CFG_EMPTY_MARKER "<null>"

/* Message string ids 1 to 21, one table per language. */
enum {
  MSG_ALREADY_RUNNING = 1,
  MSG_FILE_ACCESS = 2,
  MSG_FILE_WRITE = 3,
  MSG_NO_JAVA = 4,
  MSG_LOAD_JVM = 5,
  MSG_NO_JNI = 6,
  MSG_CREATE_JVM = 7,
  MSG_ATTACH_THREAD = 8,
  MSG_CLASS_NOT_FOUND = 9,
  MSG_METHOD_NOT_FOUND = 10,
  MSG_INSTANTIATE = 11,
  MSG_STRING_ARG = 12,
  MSG_INVOKE = 13,
  MSG_SERVICE_INSTALLED = 14,
  MSG_SERVICE_UNINSTALLED = 15,
  MSG_SERVICE_EXISTS = 16,
  MSG_SERVICE_STARTED = 17,
  MSG_SERVICE_STOPPED = 18,
  MSG_SERVICE_START_FAILED = 19,
  MSG_SERVICE_TIMEOUT = 20,
  MSG_SERVICE_ONLY = 21,
  MSG_COUNT = 21
};

/* The English text of each message, in id order from 1, as X(text) each: the launcher shows it
 * when no table of the program holds the message, and the generator starts every project with
 * it. */
/* clang-format off */
#define MSG_DEFAULT_TEXTS(X)                                                      \
  X("An instance of this program is already running.")                            \
  X("Error accessing file/directory: %s")                                         \
  X("Error writing to file/directory: %s")                                        \
  X("Unable to locate suitable Java Runtime (min %s) on this machine.")           \
  X("Unable to load JVM: %s")                                                     \
  X("Unable to locate JNI interfaces in %s")                                      \
  X("Unable to create JVM instance using %s")                                     \
  X("Unable to attach thread to the JVM.")                                        \
  X("Error locating class: %s")                                                   \
  X("Error locating method: %s")                                                  \
  X("Error instantiating object: %s")                                             \
  X("Error assigning string argument: %s")                                        \
  X("Error invoking method: %s")                                                  \
  X("Service installed: %s")                                                      \
  X("Service uninstalled: %s")                                                    \
  X("Service is already installed: %s")                                           \
  X("The %s service has started.")                                                \
  X("The %s service has stopped.")                                                \
  X("The %s service failed to start.")                                            \
  X("The %s service has timed out during a stop request and will be terminated.") \
  X("This program can only be run as a service.")
/* clang-format on */

/* Resource ids: icon, manifest, splash bitmap, embedded archive, message table and error
 * dialog all use id 1; the dialog's controls are these. */
enum { RES_ID = 1, DLG_OK = 1, DLG_ICON = 1000, DLG_MESSAGE = 1001, DLG_DETAILS = 1002 };

/* The folder key that encodes the main class name (id 1012): 16 characters and the zero that
 * ends them, 17 bytes that repeat over the name. Position i is mixed with key byte i % 17. */
#define FOLDER_KEY "Tarnwick#Ostrel!"
#define FOLDER_KEY_SIZE 17

#endif
