#include "launch_options.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "take_text.h"

namespace {

const std::map<std::string, std::string> kVariables = {
    {"HOME", "C:\\Users\\Ana"}, {"EMPTY", ""}, {"LIBS", "D:\\libs"}};

int LookupVariables(void*, const char* name, text_t* out) {
  auto it = kVariables.find(name);
  if (it == kVariables.end()) return 0;
  text_append(out, it->second.c_str());
  return 1;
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
    expand_variables(c.in, &out, LookupVariables, nullptr);
    EXPECT_EQ(TakeText(&out), c.out) << c.in;
  }
}

// The class path is a list: every item followed by a zero byte. Shown here with ";" for it.
std::string Joined(text_t* text) {
  std::string s = TakeText(text);
  if (!s.empty() && s.back() == '\0') s.pop_back();
  for (char& c : s) c = c == '\0' ? ';' : c;
  return s;
}

TEST(BuildClassPath, PlacesRelativeItemsBelowTheFolder) {
  text_t out = {};
  int count =
      build_class_path(" app.jar;lib\\a.jar;;  ;C:\\abs.jar;\\\\server\\x.jar;%LIBS%\\b.jar;", "",
                       0, "C:\\My App", &out, LookupVariables, nullptr);
  EXPECT_EQ(count, 5);
  EXPECT_EQ(Joined(&out),
            "C:\\My App\\app.jar;C:\\My App\\lib\\a.jar;C:\\abs.jar;\\\\server\\x.jar;"
            "D:\\libs\\b.jar");
  text_t twice = {};
  EXPECT_EQ(build_class_path("app.jar;C:\\My App\\APP.JAR;lib/a.jar;lib\\a.jar", "", 0,
                             "C:\\My App", &twice, LookupVariables, nullptr),
            2);
  EXPECT_EQ(Joined(&twice), "C:\\My App\\app.jar;C:\\My App\\lib/a.jar");
  text_t empty = {};
  EXPECT_EQ(build_class_path("; ;", "", 0, "C:\\x", &empty, LookupVariables, nullptr), 0);
  EXPECT_EQ(TakeText(&empty), "");
}

// A folder holding ";" or "%" stays one item: extracted files are whole paths, never split again
// or expanded, and a relative item below such a folder is not split either.
TEST(BuildClassPath, ExtractedPathsAreItemsAsTheyAre) {
  static const char kExtracted[] = "C:\\a;b %LIBS%\\x.jar\0C:\\A;B %libs%\\X.JAR\0C:\\t\\y.jar\0";
  text_t out = {};
  EXPECT_EQ(build_class_path("app.jar;C:\\t\\Y.jar", kExtracted, 3, "C:\\a;b", &out,
                             LookupVariables, nullptr),
            3);
  static const char kItems[] = "C:\\a;b\\app.jar\0C:\\t\\Y.jar\0C:\\a;b %LIBS%\\x.jar\0";
  EXPECT_EQ(TakeText(&out), std::string(kItems, sizeof kItems - 1));
}

// An embedded application JAR is extracted elsewhere; its item in the class path (the name, or
// the path to the JAR's folder when the project lies elsewhere) stands for the extracted copy,
// which keeps its place (first), and a stale app.jar beside the launcher is never read. Only a
// whole file name of a relative item matches.
TEST(BuildClassPath, AnItemNamingAnEmbeddedFileIsItsExtractedCopyInItsPlace) {
  static const char kExtracted[] = "C:\\Temp\\ostrel-1\\lib.jar\0C:\\Temp\\ostrel-1\\App.jar\0";
  struct Case {
    const char* classpath;
    std::vector<std::string> items;
  };
  for (const Case& c : std::vector<Case>{
           {" app.JAR ;x.jar;pp.jar;app.jarx",
            {"C:\\Temp\\ostrel-1\\App.jar", "C:\\App\\x.jar", "C:\\App\\pp.jar",
             "C:\\App\\app.jarx", "C:\\Temp\\ostrel-1\\lib.jar"}},
           {"target/app.jar;..\\jars\\lib.jar",
            {"C:\\Temp\\ostrel-1\\App.jar", "C:\\Temp\\ostrel-1\\lib.jar"}},
           {"C:\\abs\\app.jar;\\lib.jar",
            {"C:\\abs\\app.jar", "\\lib.jar", "C:\\Temp\\ostrel-1\\lib.jar",
             "C:\\Temp\\ostrel-1\\App.jar"}},
       }) {
    text_t out = {};
    int count =
        build_class_path(c.classpath, kExtracted, 2, "C:\\App", &out, LookupVariables, nullptr);
    std::string joined;
    for (const std::string& item : c.items) joined += item + std::string(1, '\0');
    EXPECT_EQ(count, static_cast<int>(c.items.size())) << c.classpath;
    EXPECT_EQ(TakeText(&out), joined) << c.classpath;
  }
}

// Duplicates are found through a hash table: 20,000 items, half of them repeated in another
// letter case, keep their first forms in order.
TEST(BuildClassPath, RemovesDuplicatesAmongManyItems) {
  std::string classpath;
  for (int i = 0; i < 10000; ++i) classpath += "lib/" + std::to_string(i) + ".jar;";
  for (int i = 0; i < 10000; ++i) classpath += "LIB\\" + std::to_string(i) + ".JAR;";
  text_t out = {};
  EXPECT_EQ(build_class_path(classpath.c_str(), "", 0, "C:\\x", &out, LookupVariables, nullptr),
            10000);
  std::string items = Joined(&out);
  EXPECT_EQ(items.substr(0, items.find(';')), "C:\\x\\lib/0.jar");
  EXPECT_EQ(items.substr(items.rfind(';') + 1), "C:\\x\\lib/9999.jar");
  EXPECT_EQ(items.find("LIB"), std::string::npos);
}

TEST(SplitOptions, SplitsAtBlanksAndExpandsEachWord) {
  static const char kWords[] = "-Xmx64m\0-Dhome=C:\\Users\\Ana\0-Dx=%UNSET%\0";
  text_t out = {};
  int count = split_options("  -Xmx64m\t-Dhome=%HOME%\r\n-Dx=%UNSET%  ", nullptr, &out,
                            LookupVariables, nullptr);
  EXPECT_EQ(count, 3);
  EXPECT_EQ(TakeText(&out), std::string(kWords, sizeof kWords - 1));
  text_t none = {};
  EXPECT_EQ(split_options(" \t ", nullptr, &none, LookupVariables, nullptr), 0);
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
    int count = split_options(c.in, nullptr, &out, LookupVariables, nullptr);
    std::string joined;
    for (const std::string& word : c.words) joined += word + std::string(1, '\0');
    EXPECT_EQ(count, static_cast<int>(c.words.size())) << c.in;
    EXPECT_EQ(TakeText(&out), joined) << c.in;
  }
}

// The generator quotes an option that holds a blank or begins with a double quote, so that every
// option, "|" and blanks included, reaches the virtual machine whole.
TEST(SplitOptions, QuotedWordsKeepTheirBlanksAndBars) {
  struct Case {
    const char* in;
    std::vector<std::string> words;
  };
  for (const Case& c : std::vector<Case>{
           {"\"-Dx=a b\" -Dy=1", {"-Dx=a b", "-Dy=1"}},
           {"-Dhttp.nonProxyHosts=localhost|127.0.0.1",
            {"-Dhttp.nonProxyHosts=localhost|127.0.0.1"}},
           {"\"-Dh=a|b c\"", {"-Dh=a|b c"}},
           {"\"-Dq=say \"\"hi\"\"\"", {"-Dq=say \"hi\""}},
           {"\"\"\"-Dq\"\"\"", {"\"-Dq\""}},
           // A quote later in a word is an ordinary character.
           {"-Dq=\"x y", {"-Dq=\"x", "y"}},
           {"\"\" -a", {"-a"}},
           {"\"a b\"c", {"a b", "c"}},
           {"\"\tline\r\nbreak\"", {"\tline\r\nbreak"}},
           {"\"unclosed word", {"unclosed word"}},
           {"\"unclosed \"\"", {"unclosed \""}},
           {"\"%HOME%\\my app\"", {"C:\\Users\\Ana\\my app"}},
           {"--add-opens \"m/p=ALL UNNAMED\"", {"--add-opens=m/p=ALL UNNAMED"}},
       }) {
    text_t out = {};
    int count = split_options(c.in, nullptr, &out, LookupVariables, nullptr);
    std::string joined;
    for (const std::string& word : c.words) joined += word + std::string(1, '\0');
    EXPECT_EQ(count, static_cast<int>(c.words.size())) << c.in;
    EXPECT_EQ(TakeText(&out), joined) << c.in;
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
    EXPECT_EQ(TakeText(&out), c.out) << c.in;
  }
}

}  // namespace

// Options a JAR's manifest asks for exist only from some Java version on; the generator puts a
// guard before each, and a runtime below it never sees the option.
TEST(SplitOptions, AGuardLeavesItsWordOutForAnOlderRuntime) {
  static const char kEntry[] =
      "{9}--add-opens=java.base/java.lang=ALL-UNNAMED {22}--enable-native-access=ALL-UNNAMED "
      "{9}\"-Dagent=a b\" {9}--add-exports m/p=ALL-UNNAMED -Xmx64m";
  struct Case {
    const char* runtime;
    std::vector<std::string> words;
  };
  const std::vector<std::string> all = {"--add-opens=java.base/java.lang=ALL-UNNAMED",
                                        "--enable-native-access=ALL-UNNAMED", "-Dagent=a b",
                                        "--add-exports=m/p=ALL-UNNAMED", "-Xmx64m"};
  for (const Case& c : std::vector<Case>{
           {"1.8.0_291", {"-Xmx64m"}},
           {"9", {all[0], all[2], all[3], all[4]}},
           {"11.0.2", {all[0], all[2], all[3], all[4]}},
           {"21.0.1+12-LTS", {all[0], all[2], all[3], all[4]}},
           {"22-ea", all},
           {"25", all},
           // A runtime whose version is unknown (a jvm.dll setting) gets every option.
           {"", all},
           {nullptr, all},
       }) {
    text_t out = {};
    int count = split_options(kEntry, c.runtime, &out, LookupVariables, nullptr);
    std::string joined;
    for (const std::string& word : c.words) joined += word + std::string(1, '\0');
    EXPECT_EQ(count, static_cast<int>(c.words.size())) << (c.runtime ? c.runtime : "null");
    EXPECT_EQ(TakeText(&out), joined) << (c.runtime ? c.runtime : "null");
  }
  // Quoted, or without its closing brace, a brace is an ordinary character.
  for (const char* runtime : {"11", "17"}) {
    text_t out = {};
    EXPECT_EQ(split_options("\"{99}-Dx\" {99 -Dy {9}-Dz", runtime, &out, LookupVariables, nullptr),
              4);
    EXPECT_EQ(TakeText(&out), std::string("{99}-Dx\0{99\0-Dy\0-Dz\0", 20));
  }
}
