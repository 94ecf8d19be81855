// Real programs from Debian's Java packages, run through launchers built from their own JARs and
// through `java -jar` on the same Windows runtime: the same output, errors and exit codes.
// Rhino (a JavaScript shell), Xalan (an XSLT processor whose manifest's Class-Path names its
// serializer and Xerces) and BeanShell (an interpreter whose JAR names a windowed main class, so
// the project names another).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testing/scratch_folder.h"
#include "windows_java.h"

namespace windows_java {
namespace {

using testing_support::WriteWholeFile;

const fs::path kDebianJava = "/usr/share/java";

struct Program {
  const char* name;
  std::vector<std::string> jars;  // below /usr/share/java; the first is the application
  const char* main_class;         // empty: the manifest's
  std::vector<std::pair<std::string, std::string>> files;  // written to the current folder
  std::vector<std::string> args;
  int code;
  const char* output;  // text standard output must hold
};

void PrintTo(const Program& program, std::ostream* os) {
  *os << program.name;
}

class ThirdParty : public RealJava, public ::testing::WithParamInterface<Program> {};

TEST_P(ThirdParty, LauncherRunsItAsJavaDoes) {
  const Program& program = GetParam();
  for (const auto& jar : program.jars) {
    ASSERT_TRUE(fs::exists(kDebianJava / jar))
        << kDebianJava / jar << " is missing; scripts/install-deps installs it";
    fs::copy_file(fs::canonical(kDebianJava / jar), app_ / jar);
  }
  for (const auto& [name, text] : program.files) WriteWholeFile((dir_ / name).string(), text);
  std::string project = "[app]\njar = \"" + program.jars[0] + "\"\n";
  if (*program.main_class) project += "main_class = \"" + std::string(program.main_class) + "\"\n";
  Generate(project + "[output]\nconsole = true\nx86 = false\nx64 = true\nexe64 = \"app.exe\"\n");

  std::vector<std::string> java_args;
  if (*program.main_class) {
    java_args = {"-cp", WinPath(app_ / program.jars[0]), program.main_class};
  } else {
    java_args = {"-jar", WinPath(app_ / program.jars[0])};
  }
  java_args.insert(java_args.end(), program.args.begin(), program.args.end());
  Result java = Java(java_args);
  Result launcher = Start(app_ / "app.exe", program.args, {JavaHomeEnv()});

  EXPECT_EQ(java.code, program.code) << Describe(java);
  EXPECT_NE(java.out.find(program.output), std::string::npos) << Describe(java);
  EXPECT_EQ(launcher.code, java.code) << Describe(launcher);
  EXPECT_EQ(launcher.out, java.out) << Describe(launcher);
  EXPECT_EQ(launcher.err, java.err) << Describe(launcher);
}

const char kStyle[] =
    "<xsl:stylesheet version=\"1.0\" xmlns:xsl=\"http://www.w3.org/1999/XSL/Transform\">"
    "<xsl:output method=\"text\"/><xsl:template match=\"/\">items <xsl:value-of "
    "select=\"count(//i)\"/>, last <xsl:value-of select=\"//i[last()]\"/></xsl:template>"
    "</xsl:stylesheet>";

const Program kPrograms[] = {
    {"RhinoScriptAndExitCode",
     {"js.jar"},
     "",
     {{"script.js",
       "print('sum ' + [1, 2, 3].reduce(function (a, b) { return a + b; }));\n"
       "print('args ' + arguments.join('|'));\njava.lang.System.exit(3);\n"}},
     {"script.js", "one", "two words"},
     3,
     "sum 6"},
    {"RhinoScriptError",
     {"js.jar"},
     "",
     {{"broken.js", "print('before');\nundefinedFunction();\n"}},
     {"broken.js"},
     3,
     "before"},
    {"XalanTransformThroughClassPathJars",
     {"xalan2.jar", "serializer.jar", "xercesImpl.jar"},
     "",
     {{"in.xml", "<list><i>a</i><i>b</i><i>\xc3\xa9t\xc3\xa9</i></list>"}, {"style.xsl", kStyle}},
     {"-IN", "in.xml", "-XSL", "style.xsl"},
     0,
     "items 3, last "},
    {"XalanMissingInput",
     {"xalan2.jar", "serializer.jar", "xercesImpl.jar"},
     "",
     {{"style.xsl", kStyle}},
     {"-IN", "missing.xml", "-XSL", "style.xsl"},
     0,
     ""},
    {"BeanShellScriptWithAnotherMainClass",
     {"bsh.jar"},
     "bsh.Interpreter",
     {{"script.bsh",
       "int n = 0;\nfor (int i = 1; i <= 10; i++) n += i;\nprint(\"total \" + n);\n"
       "print(\"args \" + bsh.args.length);\nSystem.exit(5);\n"}},
     {"script.bsh", "a", "b"},
     5,
     "total 55"},
};

INSTANTIATE_TEST_SUITE_P(Programs, ThirdParty, ::testing::ValuesIn(kPrograms),
                         [](const auto& program) { return std::string(program.param.name); });

}  // namespace
}  // namespace windows_java
