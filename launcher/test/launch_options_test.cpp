#include "launch_options.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

const std::map<std::string, std::string> kVariables = {
    {"HOME", "C:\\Users\\Ana"}, {"EMPTY", ""}, {"LIBS", "D:\\libs"}};

int Lookup(void*, const char* name, text_t* out) {
  auto it = kVariables.find(name);
  if (it == kVariables.end()) return 0;
  text_append(out, it->second.c_str());
  return 1;
}

std::string Take(text_t* text) {
  std::string s(text_str(text), text->size);
  text_free(text);
  return s;
}

TEST(ExpandVariables, ReplacesSetNamesAndKeepsTheRest) {
  struct Case {
    const char* in;
    const char* out;
  };
  for (const Case& c : std::vector<Case>{
           {"%HOME%\\app", "C:\\Users\\Ana\\app"},
           {"a%EMPTY%b", "ab"},
           {"%UNSET%", "%UNSET%"},
           {"100%", "100%"},
           {"%%", "%%"},
           {"50% of %HOME%", "50% of %HOME%"},  // "% of " is a name that is not set
           {"%UNSET%HOME%", "%UNSET%HOME%"},
           {"%%HOME%", "%%HOME%"},
           {"%HOME%%LIBS%", "C:\\Users\\AnaD:\\libs"},
       }) {
    text_t out = {};
    expand_variables(c.in, &out, Lookup, nullptr);
    EXPECT_EQ(Take(&out), c.out) << c.in;
  }
}

TEST(BuildClassPath, PlacesRelativeItemsBelowTheFolder) {
  text_t out = {};
  int count =
      build_class_path(" app.jar;lib\\a.jar;;  ;C:\\abs.jar;\\\\server\\x.jar;%LIBS%\\b.jar;",
                       "C:\\My App", &out, Lookup, nullptr);
  EXPECT_EQ(count, 5);
  EXPECT_EQ(Take(&out),
            "C:\\My App\\app.jar;C:\\My App\\lib\\a.jar;C:\\abs.jar;\\\\server\\x.jar;"
            "D:\\libs\\b.jar");
  text_t twice = {};
  EXPECT_EQ(build_class_path("app.jar;C:\\My App\\APP.JAR;lib/a.jar;lib\\a.jar", "C:\\My App",
                             &twice, Lookup, nullptr),
            2);
  EXPECT_EQ(Take(&twice), "C:\\My App\\app.jar;C:\\My App\\lib/a.jar");
  text_t empty = {};
  EXPECT_EQ(build_class_path("; ;", "C:\\x", &empty, Lookup, nullptr), 0);
  EXPECT_EQ(Take(&empty), "");
}

TEST(SplitOptions, SplitsAtBlanksAndExpandsEachWord) {
  static const char kWords[] = "-Xmx64m\0-Dhome=C:\\Users\\Ana\0-Dx=%UNSET%\0";
  text_t out = {};
  int count = split_options("  -Xmx64m\t-Dhome=%HOME%\r\n-Dx=%UNSET%  ", &out, Lookup, nullptr);
  EXPECT_EQ(count, 3);
  EXPECT_EQ(Take(&out), std::string(kWords, sizeof kWords - 1));
  text_t none = {};
  EXPECT_EQ(split_options(" \t ", &none, Lookup, nullptr), 0);
  text_free(&none);
}

TEST(SplitOptions, DropsWordsThatExpandToNothingAndJoinsModuleOptionsWithTheirValues) {
  struct Case {
    const char* in;
    std::vector<std::string> words;
  };
  for (const Case& c : std::vector<Case>{
           {"%EMPTY% -Xmx64m %EMPTY%", {"-Xmx64m"}},
           {"%EMPTY%", {}},
           {"--add-opens java.base/java.lang=ALL-UNNAMED",
            {"--add-opens=java.base/java.lang=ALL-UNNAMED"}},
           {"--add-opens=java.base/java.lang=ALL-UNNAMED -Xss2m",
            {"--add-opens=java.base/java.lang=ALL-UNNAMED", "-Xss2m"}},
           {"--add-exports %EMPTY% a/b=c --add-modules %LIBS%",
            {"--add-exports=a/b=c", "--add-modules=D:\\libs"}},
           {"--module-path %HOME%\\mods --enable-native-access ALL-UNNAMED",
            {"--module-path=C:\\Users\\Ana\\mods", "--enable-native-access=ALL-UNNAMED"}},
           // Without a value the option goes alone, for the virtual machine to name it.
           {"-Xmx64m --add-reads", {"-Xmx64m", "--add-reads"}},
           {"--add-reads %EMPTY%", {"--add-reads"}},
           // Only the exact names take the next word.
           {"--add-opensx y -add-opens y", {"--add-opensx", "y", "-add-opens", "y"}},
       }) {
    text_t out = {};
    int count = split_options(c.in, &out, Lookup, nullptr);
    std::string joined;
    for (const std::string& word : c.words) joined += word + std::string(1, '\0');
    EXPECT_EQ(count, static_cast<int>(c.words.size())) << c.in;
    EXPECT_EQ(Take(&out), joined) << c.in;
  }
}

TEST(JniClassName, TurnsDotsIntoSlashesAndEncodesSupplementaryLetters) {
  struct Case {
    const char* in;
    const char* out;
  };
  for (const Case& c : std::vector<Case>{
           {"com.example.Main", "com/example/Main"},
           {"d\xc3\xa9.M\xc3\xa4in", "d\xc3\xa9/M\xc3\xa4in"},
           {"Main", "Main"},
           // U+1D11E: surrogates D834 DD1E, each as three bytes
           {"a.\xf0\x9d\x84\x9e", "a/\xed\xa0\xb4\xed\xb4\x9e"},
       }) {
    text_t out = {};
    jni_class_name(c.in, &out);
    EXPECT_EQ(Take(&out), c.out) << c.in;
  }
}

}  // namespace
