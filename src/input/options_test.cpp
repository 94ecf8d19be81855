#include <gtest/gtest.h>

#include "project/project.h"

namespace {

struct FlattenCase {
  const char* list;
  bool barToBlank;
  std::string text;
};

TEST(FlattenList, TurnsBarsIntoBlanksOrNothingAndDropsControlCharacters) {
  const FlattenCase cases[] = {
      {"", true, ""},
      {"", false, ""},
      {"|||", false, ""},
      {"|\r\n|\t|", true, "   "},
      {"app.jar;|lib/a.jar", false, "app.jar;lib/a.jar"},
      {"app.jar;|lib/a.jar", true, "app.jar; lib/a.jar"},
      {"-ms64m|-mx256m|-verbosegc", true, "-ms64m -mx256m -verbosegc"},
      {"a\tb\nc\x01\x1F d", false, "abc d"},
      {"lib/\xC3\xA4pfel.jar;|x", false, "lib/\xC3\xA4pfel.jar;x"},
      {"100%s|%d", true, "100%s %d"},
  };
  for (const FlattenCase& c : cases) {
    EXPECT_EQ(Project::FlattenList(c.list, c.barToBlank), c.text)
        << c.list << " flag " << c.barToBlank;
  }
}

struct TranslateCase {
  const char* options;
  const char* translated;
};

TEST(TranslateJvmOptions, RewritesOldFormsAndSeparatesByOneBlank) {
  const TranslateCase cases[] = {
      {"", ""},
      {" \t\r\n ", ""},
      {"-ms64m -mx256m -verbosegc", "-Xms64m -Xmx256m -verbose:gc"},
      {"-ss512k -oss400k", "-Xss512k -Xoss400k"},
      {"-t -tm -debug -noclassgc", "-Xt -Xtm -Xdebug -Xnoclassgc"},
      {"-Xfuture -verify -verifyremote -noverify",
       "-Xverify:all -Xverify:all -Xverify:remote -Xverify:none"},
      {"-prof", "-Xrunhprof:cpu=old,file=java.prof"},
      {"-prof:out.txt", "-Xrunhprof:cpu=old,file=:out.txt"},
      {"-profile", "-Xrunhprof:cpu=old,file=ile"},
      // A bare size option vanishes, and so does its blank.
      {"-ms -mx -ss -oss", ""},
      {"-a -ms -b", "-a -b"},
      // Whole-word rules compare exactly, with case.
      {"-VERBOSEGC -tx -debugger", "-VERBOSEGC -tx -debugger"},
      {"-Xmx512m -Dname=value -cp x", "-Xmx512m -Dname=value -cp x"},
      {"-Xms64m", "-Xms64m"},  // "-X" is no old prefix
      {"  -a \t\t-b\r\n-c  ", "-a -b -c"},
      // Quoted words keep their blanks, lose their quotes, and rules still apply.
      {"\"-Dtitle=My App\" -b", "-Dtitle=My App -b"},
      {"\"-Dq=say \"\"hi\"\"\"", "-Dq=say \"hi\""},
      {"\"-verbosegc\"", "-verbose:gc"},
      {"\"\" -a", "-a"},
      {"\"unclosed word", "unclosed word"},
      {"-Da=1\"b\"", "-Da=1\"b\""},
      {"-Dpath=C:\\100%s\\x", "-Dpath=C:\\100%s\\x"},
      {"-Dname=\xC3\xA9t\xC3\xA9", "-Dname=\xC3\xA9t\xC3\xA9"},
  };
  for (const TranslateCase& c : cases) {
    EXPECT_EQ(Project::TranslateJvmOptions(c.options), c.translated) << c.options;
  }
}

TEST(TranslateJvmOptions, TakesTheFlattenedListOfTheProject) {
  Project project;
  project.JvmOptions = "-ms64m|-mx256m|-verbosegc|";
  EXPECT_EQ(Project::TranslateJvmOptions(Project::FlattenList(project.JvmOptions, true)),
            "-Xms64m -Xmx256m -verbose:gc");
  EXPECT_EQ(Project::TranslateJvmOptions(Project::FlattenList("|\r\n|", true)), "");
}

TEST(TranslateJvmOptions, EndsAtTheFirstZeroByte) {
  EXPECT_EQ(Project::TranslateJvmOptions(std::string("-a\0-b", 5)), "-a");
}

}  // namespace
