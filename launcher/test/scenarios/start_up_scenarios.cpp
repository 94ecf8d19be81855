// The start-up objects a launcher is linked with.
#include <gtest/gtest.h>

#include <string>

#include "scenario.h"
#include "tools/link_arguments.h"

namespace scenarios {
namespace {

// The start-up objects hold a launcher's own start-up code in place of the C run-time's. Each
// case links them with a stand-in for the runtime: an image that needs the pseudo-relocation pass
// (it reads msvcrt's _environ without declaring it imported) must stop at start-up, not run with
// unpatched addresses; one that needs the library's thread-key destructors, which only the
// library's thread callback runs, must not link at all, naming it. The math-error code works
// without any start-up code (no hook installed: the default handling). The first thread starts
// with its x87 unit reset (control word 0x37F), as under the C run-time's start-up code; the
// system's own default is another. (New threads are reset in the TLS callback too, but wine
// then loads each new thread's initial context, which undoes it, under either start-up code.)
struct StartUpHookCase {
  const char* name;
  const char* source;
  const char* link_error;  // null: links; then the exit code, or -1 for "stops at start-up"
  int code;
};

TEST_F(LauncherScenario, StartUpHooksServeOnlyWhatALauncherUses) {
  const StartUpHookCase cases[] = {
      {"imports no data", "int launcher_run(int w) { return 42; }\n", nullptr, 42},
      {"imports data undeclared",
       "extern char** _environ;\nint launcher_run(int w) { return _environ ? 42 : 43; }\n", nullptr,
       -1},
      {"registers a thread-key destructor",
       "int ___w64_mingwthr_add_key_dtor(unsigned long, void (*)(void*));\n"
       "int launcher_run(int w) { return ___w64_mingwthr_add_key_dtor(1, 0); }\n",
       "multiple definition of `__mingw_TLScallback'", 0},
      {"reports a math error",
       "void __mingw_raise_matherr(int, const char*, double, double, double);\n"
       "int launcher_run(int w) { __mingw_raise_matherr(1, \"f\", 0, 0, 0); return 42; }\n",
       nullptr, 42},
      {"resets the x87 unit",
       "static unsigned short control(void) {\n"
       "  unsigned short word; __asm__ volatile(\"fnstcw %0\" : \"=m\"(word)); return word;\n"
       "}\n"
       "int launcher_run(int w) { return control() == 0x37F ? 42 : 43; }\n",
       nullptr, 42},
  };
  const fs::path tools = kStage / Launcher().toolchain;
  const std::string compiler =
      Launcher().bits == 64 ? "x86_64-w64-mingw32-gcc" : "i686-w64-mingw32-gcc";
  for (const StartUpHookCase& c : cases) {
    SCOPED_TRACE(c.name);
    fs::path source = dir_ / "runtime.c", object = dir_ / "runtime.o", exe = app_ / "app.exe";
    fs::path errors = dir_ / "link.txt";
    fs::remove(exe);
    WriteWholeFile(source, c.source);
    ASSERT_EQ(Shell(compiler + " -O2 -c " + ShellQuote(source.string()) + " -o " +
                    ShellQuote(object.string())),
              0);
    // The launcher's own link line, with the case's object in place of the launcher runtime.
    std::string link = ShellQuote((tools / "ld.exe").string());
    for (const std::string& argument : LinkArguments(LinkRequest{.toolFolder = tools.string(),
                                       .output = exe.string(),
                                       .objects = {object.string()},
                                       .entry = LinkEntry::Console,
                                       .runtime = false})) {
      link += " " + ShellQuote(argument);
    }
    link += " 2>" + ShellQuote(errors.string());
    int linked = Shell(link);
    if (c.link_error) {
      EXPECT_NE(linked, 0);
      EXPECT_NE(ReadWholeFile(errors).find(c.link_error), std::string::npos)
          << ReadWholeFile(errors);
      continue;
    }
    ASSERT_EQ(linked, 0) << ReadWholeFile(errors);
    // A stand-in for the runtime writes no log: its runs are never made again.
    runs_a_launcher_ = false;
    Outcome outcome = Run(exe);
    if (c.code < 0) {
      EXPECT_TRUE(outcome.code != 42 && outcome.code != 43) << outcome.code;
    } else {
      EXPECT_EQ(outcome.code, c.code);
    }
  }
}

}  // namespace
}  // namespace scenarios
