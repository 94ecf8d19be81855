#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "launch_options.h"
#include "launcher_contract.h"
#include "project/project.h"

namespace {

struct FlattenCase {
  const char* list;
  std::string text;
};

TEST(FlattenList, JoinsTheItemsAsTheyAreAndDropsControlCharacters) {
  const FlattenCase cases[] = {
      {"", ""},
      {"|||", ""},
      // A quoted item keeps its "|".
      {"\"-Dh=a|b\"|-Xmx1g", "-Dh=a|b-Xmx1g"},
      {"\"a|b\";|c.jar", "a|b;c.jar"},
      {"app.jar;|lib/a.jar", "app.jar;lib/a.jar"},
      {"a\tb\nc\x01\x1F d", "abc d"},
      {"lib/\xC3\xA4pfel.jar;|x", "lib/\xC3\xA4pfel.jar;x"},
  };
  for (const FlattenCase& c : cases) {
    EXPECT_EQ(Project::FlattenList(c.list), c.text) << c.list;
  }
}

struct TranslateCase {
  std::vector<std::string> options;
  const char* translated;
};

TEST(TranslateJvmOptions, RewritesOldFormsAndSeparatesByOneBlank) {
  const TranslateCase cases[] = {
      {{}, ""},
      {{"-ms64m", "-mx256m", "-verbosegc"}, "-Xms64m -Xmx256m -verbose:gc"},
      {{"-ss512k", "-oss400k"}, "-Xss512k -Xoss400k"},
      {{"-t", "-tm", "-debug", "-noclassgc"}, "-Xt -Xtm -Xdebug -Xnoclassgc"},
      {{"-Xfuture", "-verify", "-verifyremote", "-noverify"},
       "-Xverify:all -Xverify:all -Xverify:remote -Xverify:none"},
      {{"-prof"}, "-Xrunhprof:cpu=old,file=java.prof"},
      {{"-prof:out.txt"}, "-Xrunhprof:cpu=old,file=:out.txt"},
      {{"-profile"}, "-Xrunhprof:cpu=old,file=ile"},
      // A bare size option vanishes, and so does its blank.
      {{"-ms", "-mx", "-ss", "-oss"}, ""},
      {{"-a", "-ms", "-b"}, "-a -b"},
      // Whole-word rules compare exactly, with case.
      {{"-VERBOSEGC", "-tx", "-debugger"}, "-VERBOSEGC -tx -debugger"},
      {{"-Xmx512m", "-Dname=value", "-cp", "x"}, "-Xmx512m -Dname=value -cp x"},
      {{"-Xms64m"}, "-Xms64m"},  // "-X" is no old prefix
      // An option holding a blank, or beginning with a quote or "{", is quoted (a quote inside
      // doubled) so that the launcher reads it whole; the rules still apply.
      {{"-Dtitle=My App", "-b"}, "\"-Dtitle=My App\" -b"},
      {{"-Dq=say \"hi\""}, "\"-Dq=say \"\"hi\"\"\""},
      {{"-Dq=\"hi\""}, "-Dq=\"hi\""},
      {{"\"-Dq\""}, "\"\"\"-Dq\"\"\""},
      {{"{9}-Dq"}, "\"{9}-Dq\""},
      {{"-profMy File"}, "\"-Xrunhprof:cpu=old,file=My File\""},
      // Control characters, a zero byte too, are dropped; an option left empty vanishes.
      {{"", "-a\t\r\n", "\x01", "-ms64m\n"}, "-a -Xms64m"},
      {{std::string("-a\0-b", 5)}, "-a-b"},
      {{"-Dhttp.nonProxyHosts=localhost|127.0.0.1"}, "-Dhttp.nonProxyHosts=localhost|127.0.0.1"},
      {{"-Da=1\"b\""}, "-Da=1\"b\""},
      {{"-Dpath=C:\\100%s\\x"}, "-Dpath=C:\\100%s\\x"},
      {{"-Dname=\xC3\xA9t\xC3\xA9"}, "-Dname=\xC3\xA9t\xC3\xA9"},
  };
  for (const TranslateCase& c : cases) {
    EXPECT_EQ(Project::TranslateJvmOptions(c.options), c.translated) << c.translated;
  }
}

// Every item comes back whole from the list text, whatever it holds.
TEST(ListText, EachItemComesBackWhole) {
  const std::vector<std::vector<std::string>> lists = {
      {},
      {"-Xmx1g"},
      {"-Dhttp.nonProxyHosts=localhost|127.0.0.1", "-Xmx1g"},
      {"|", "||", "a|", "|b"},
      {"\"", "\"\"", "\"quoted\"", "-Dx=\"a\"", "\"a|b\""},
      {"-Dtitle=My App", " lead", "trail "},
      {"", "x", ""},
      {"lib/\xC3\xA4pfel.jar", "100%s", "C:\\lib\\"},
  };
  for (const std::vector<std::string>& items : lists) {
    std::string list = Project::MakeList(items);
    std::vector<std::string> back = Project::SplitList(list);
    // An empty list text holds no items, not one empty item.
    if (items.size() == 1 && items[0].empty()) continue;
    EXPECT_EQ(back, items) << list;
  }
  EXPECT_EQ(Project::MakeList({"a", "b|c", "\"d"}), "a|\"b|c\"|\"\"\"d\"");
  EXPECT_EQ(Project::QuoteListItem("-Dq=\"x\""), "-Dq=\"x\"");
  // What follows a closing quote belongs to the item, up to the next bar.
  EXPECT_EQ(Project::SplitList("\"a|b\";|c"), (std::vector<std::string>{"a|b;", "c"}));
  EXPECT_EQ(Project::SplitList("\"open|end"), (std::vector<std::string>{"open|end"}));
}

// The options of a project reach the virtual machine as they were written: the generator's
// entry 1003 split by the launcher's own code gives back each option, "|", blanks and quotes
// included.
TEST(TranslateJvmOptions, TheLauncherSplitsEntry1003BackIntoTheOptions) {
  const std::vector<std::vector<std::string>> lists = {
      {"-Dhttp.nonProxyHosts=localhost|127.0.0.1|*.example.com", "-Xmx64m"},
      {"-Dtitle=My App", "-Dempty=", "-Dq=say \"hi\"", "\"-Dstarts=with a quote"},
      {"-Dpath=C:\\Program Files\\x\\", "-Dtab=a\tb"},
      {"-Dx=\"\"", "\"\"", "-D\xC3\xA9t\xC3\xA9=\xE6\x97\xA5 \xE6\x9C\xAC"},
      {"--add-opens=java.base/java.lang=ALL-UNNAMED", "-Xss2m"},
      // The project's own options are never guarded, whatever the runtime.
      {"{9}-Dbraced=1", "{22}--enable-native-access=ALL-UNNAMED", "{"},
  };
  for (const std::vector<std::string>& options : lists) {
    std::string entry = Project::TranslateJvmOptions(options);
    text_t words = {};
    int count = split_options(entry.c_str(), "1.8", &words, nullptr, nullptr);
    std::vector<std::string> back;
    for (const char* word = text_str(&words); back.size() < static_cast<size_t>(count);
         word += std::strlen(word) + 1) {
      back.emplace_back(word);
    }
    text_free(&words);
    // Control characters are dropped from list items, as before.
    std::vector<std::string> expected;
    for (std::string option : options) {
      std::erase_if(option, [](char c) { return static_cast<unsigned char>(c) < 32; });
      if (!option.empty()) expected.push_back(option);
    }
    EXPECT_EQ(back, expected) << entry;
  }
}

// Entry 1003 holds what the JAR's manifest asks for, then the project's own options. Split by
// the launcher for a runtime, it gives that runtime what "java -jar" would honour on it.
TEST(ManifestJvmOptions, EachRuntimeGetsWhatJavaJarHonoursOnIt) {
  Project project;
  project.Manifest = ParseManifest(
      "Manifest-Version: 1.0\r\nAdd-Opens: java.base/java.lang\r\nAdd-Exports: "
      "java.base/sun.nio.ch\r\n"
      "Enable-Native-Access: ALL-UNNAMED\r\nLauncher-Agent-Class: org.example.Agent Two\r\n\r\n");
  project.JvmOptions = {"-Xmx1g", "{9}-Dkept=1"};
  std::string entry;
  for (const Project::ConfigEntry& e : project.ConfigEntries()) {
    if (e.id == CFG_JVM_OPTIONS) entry = e.value;
  }
  EXPECT_EQ(entry,
            "{9}--add-opens=java.base/java.lang=ALL-UNNAMED "
            "{9}--add-exports=java.base/sun.nio.ch=ALL-UNNAMED "
            "{22}--enable-native-access=ALL-UNNAMED {9}--add-modules=java.instrument "
            "{9}\"-Dostrel.launcher.agent=org.example.Agent Two\" -Xmx1g \"{9}-Dkept=1\"");
  const std::vector<std::string> nine = {"--add-opens=java.base/java.lang=ALL-UNNAMED",
                                         "--add-exports=java.base/sun.nio.ch=ALL-UNNAMED",
                                         "--add-modules=java.instrument",
                                         "-Dostrel.launcher.agent=org.example.Agent Two"};
  const std::vector<std::string> own = {"-Xmx1g", "{9}-Dkept=1"};
  struct Case {
    const char* runtime;
    std::vector<std::string> words;
  };
  std::vector<std::string> from9 = nine;
  from9.insert(from9.end(), own.begin(), own.end());
  std::vector<std::string> from22 = {nine[0], nine[1], "--enable-native-access=ALL-UNNAMED",
                                     nine[2], nine[3]};
  from22.insert(from22.end(), own.begin(), own.end());
  for (const Case& c : std::vector<Case>{
           {"1.8.0_291", own}, {"11.0.2", from9}, {"21", from9}, {"22", from22}, {"", from22}}) {
    text_t words = {};
    int count = split_options(entry.c_str(), c.runtime, &words, nullptr, nullptr);
    std::vector<std::string> back;
    for (const char* word = text_str(&words); back.size() < static_cast<size_t>(count);
         word += std::strlen(word) + 1) {
      back.emplace_back(word);
    }
    text_free(&words);
    EXPECT_EQ(back, c.words) << c.runtime;
  }

  // Without such attributes the entry is the project's own options alone.
  project.Manifest = ParseManifest("Manifest-Version: 1.0\r\nMain-Class: a.Main\r\n");
  for (const Project::ConfigEntry& e : project.ConfigEntries()) {
    if (e.id == CFG_JVM_OPTIONS) {
      EXPECT_EQ(e.value, "-Xmx1g \"{9}-Dkept=1\"");
    }
  }
}

}  // namespace
