// ostrelc modules as a user runs it: the staged program, the host JDK's jdeps and javac, and a
// JAR whose library on its manifest's class path needs a module of its own.
#include <gtest/gtest.h>

#include <string>

#include "testing/scratch_folder.h"
#include "testing/shell.h"

namespace {

using testing_support::ReadWholeFile;
using testing_support::ScratchFolder;
using testing_support::Shell;
using testing_support::ShellQuote;

TEST(ModulesCommand, NamesWhatTheJarAndItsClassPathNeedForJlink) {
  ScratchFolder scratch;
  scratch.Write("src/app/demo/Main.java",
                "package demo;\npublic class Main {\n  public static void main(String[] a) throws "
                "Exception {\n    java.util.logging.Logger.getLogger(\"demo\");\n"
                "    Class.forName(\"lib.Db\").getMethod(\"go\").invoke(null);\n  }\n}\n");
  scratch.Write("src/lib/lib/Db.java",
                "package lib;\npublic class Db {\n  public static void go() {\n"
                "    System.out.println(java.sql.DriverManager.getDrivers());\n  }\n}\n");
  scratch.Write("manifest.txt", "Main-Class: demo.Main\nClass-Path: lib/db.jar missing.jar\n");
  const std::string folder = ShellQuote(scratch.path());
  ASSERT_EQ(Shell("cd " + folder +
                  " && javac --release 11 -d classes/app src/app/demo/Main.java"
                  " && javac --release 11 -d classes/lib src/lib/lib/Db.java && mkdir lib"
                  " && jar --create --file 'my app.jar' --manifest manifest.txt -C classes/app ."
                  " && jar --create --file lib/db.jar -C classes/lib . >/dev/null 2>&1"),
            0);
  auto run = [&](const std::string& environment) {
    std::string command = "cd " + folder + " && " + environment + " " +
                          ShellQuote(std::string(OSTREL_STAGE_DIR) + "ostrelc") +
                          " modules 'my app.jar' >out.txt 2>err.txt";
    int code = Shell(command);
    return std::make_tuple(code, ReadWholeFile(scratch.Path("out.txt")),
                           ReadWholeFile(scratch.Path("err.txt")));
  };
  // java.sql only the library needs; the missing item of the class path is left out.
  auto [code, out, err] = run("env");
  EXPECT_EQ(code, 0) << err;
  EXPECT_EQ(out, "java.base,java.logging,java.sql\n") << err;

  auto [noJdeps, noOut, noErr] = run("env PATH=/nonexistent JAVA_HOME=");
  EXPECT_EQ(noJdeps, 1);
  EXPECT_EQ(noOut, "");
  EXPECT_NE(noErr.find("ostrelc: modules: no jdeps found"), std::string::npos) << noErr;
}

}  // namespace
