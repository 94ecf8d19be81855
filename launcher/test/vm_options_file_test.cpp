/*
 * Feeds option files held in strings to vm_options_parse and compares the options it appends to a
 * text. Parse does one call with a fixed variable lookup and turns the outcome, options or
 * refusal, into one string that the tables can compare. The last test calls the parser directly,
 * because it needs two files to share one output.
 */
#include "vm_options_file.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

int LookupAppData(void*, const char* name, text_t* out) {
  // Returning 1 means the variable is set and its value, if it has one, was appended; 0 means it
  // is unknown, and the parser then leaves the %NAME% text as written.
  if (std::string(name) == "APPDATA") {
    text_append(out, "C:\\Users\\Ana\\AppData");
    return 1;
  }
  // Set but empty: nothing is appended, unlike UNSET, which ends at the 0 below.
  if (std::string(name) == "EMPTY") return 1;
  return 0;
}

// The options read, joined with "|"; or "refused <problem> line <n>".
std::string Parse(const std::string& file, const std::string& before = "") {
  text_t out = {};
  text_append(&out, before.c_str());
  // Marks where the new options start, so that text already there is neither listed nor counted.
  size_t kept = out.size;
  vm_options_error_t error;
  int count = vm_options_parse(file.data(), file.size(), &out, LookupAppData, nullptr, &error);
  std::string result;
  // A negative count is a refusal, and only then are the problem and line in `error` read.
  if (count < 0) {
    result = "refused " + std::string(vm_options_problem_text(error.problem)) + " line " +
             std::to_string(error.line);
    EXPECT_EQ(out.size, kept) << "a refused file adds nothing";
  } else {
    const char* option = text_str(&out) + kept;
    // Options lie one after another, each closed by a zero byte, so its length plus one leads to
    // the next.
    for (int i = 0; i < count; ++i, option += std::strlen(option) + 1) {
      result += (i ? "|" : "") + std::string(option);
    }
    // After `count` steps the pointer must stand exactly at the end; a missing or surplus byte
    // would show here.
    EXPECT_EQ(static_cast<size_t>(option - text_str(&out)), out.size) << "one zero per option";
  }
  text_free(&out);
  return result;
}

TEST(VmOptionsFile, ReadsOneOptionPerLine) {
  struct Case {
    const char* name;
    std::string file;
    const char* options;
  };
  // Blanks and comments are judged per line, and a line that expands to nothing yields no option,
  // not an empty one. In the CR and LF case the ends are CR, CR LF, LF and CR, leaving three empty
  // lines between the two options.
  for (const Case& c : std::vector<Case>{
           {"empty file", "", ""},
           {"one line without end", "-Xmx2g", "-Xmx2g"},
           {"every line end", "-Da=1\n-Db=2\r\n-Dc=3\r-Dd=4\n", "-Da=1|-Db=2|-Dc=3|-Dd=4"},
           {"empty lines between CR and LF", "-Da\r\r\n\n\r-Db", "-Da|-Db"},
           {"byte order mark", "\xEF\xBB\xBF-Xmx1g\n", "-Xmx1g"},
           {"comments and blanks", "# heap\n  \t\n\t# indented comment\n -Xss2m \t\n", "-Xss2m"},
           {"# inside an option stays", "-Dcolor=#ff0000\n", "-Dcolor=#ff0000"},
           {"blanks inside stay", "-Dtitle=My  App\n", "-Dtitle=My  App"},
           {"variables", "-Dlogs=%APPDATA%\\logs\n-D%UNSET%=1\n",
            "-Dlogs=C:\\Users\\Ana\\AppData\\logs|-D%UNSET%=1"},
           {"expanding to nothing is dropped", "%EMPTY%\n-Xmx1g\n", "-Xmx1g"},
           {"module option with its value after blanks",
            "--add-opens  java.base/java.lang=ALL-UNNAMED\n--add-modules=java.sql\n",
            "--add-opens=java.base/java.lang=ALL-UNNAMED|--add-modules=java.sql"},
           {"module option alone", "--add-opens\n", "--add-opens"},
           {"letters beyond ASCII", "-Duser=J\xC3\xB6rg \xE4\xB8\x96\n",
            "-Duser=J\xC3\xB6rg \xE4\xB8\x96"},
           {"a later -Xmx stays after the earlier", "-Xmx1g\n-Xmx4g\n", "-Xmx1g|-Xmx4g"},
       }) {
    EXPECT_EQ(Parse(c.file), c.options) << c.name;
  }
}

TEST(VmOptionsFile, RefusesTheWholeFileWhenALineCannotBeRead) {
  struct Case {
    const char* name;
    std::string file;
    const char* result;
  };
  for (const Case& c : std::vector<Case>{
           {"invalid UTF-8 after good lines", "-Xmx1g\n-Dname=\xC3(\n", "refused not UTF-8 line 2"},
           {"overlong form", "-Da=\xC0\xAF", "refused not UTF-8 line 1"},
           {"Latin-1 text", "# Einstellungen\n-Dort=K\xF6ln\n", "refused not UTF-8 line 2"},
           {"zero byte", std::string("-Xmx1g\n-Da\0b\n", 13), "refused a zero byte line 2"},
           {"UTF-16 little-endian", std::string("\xFF\xFE-\0X\0", 6), "refused a zero byte line 1"},
           {"UTF-16 without a mark", std::string("-\0X\0m\0x\0", 8), "refused a zero byte line 1"},
           {"too large", std::string(VM_OPTIONS_MAX_FILE + 1, '\n'),
            "refused larger than 1 MiB line 0"},
       }) {
    // The 12 bytes already in the output let Parse see that a refusal brings it back to that size,
    // even after good lines.
    EXPECT_EQ(Parse(c.file, "-Dbuilt.in=1"), c.result) << c.name;
  }
  // A long line is one option like any other.
  const std::string longest(100000, 'x');
  EXPECT_EQ(Parse("  -D" + longest + "\t\n"), "-D" + longest);
}

TEST(VmOptionsFile, AddsAfterWhatIsAlreadyThere) {
  text_t out = {};
  vm_options_error_t error;
  const std::string first = "-Xmx1g\n", second = "-Xmx2g\n-Dx=1\n";
  // The return value counts the options of this call alone: the second gives 2, though three are
  // then in the text.
  EXPECT_EQ(vm_options_parse(first.data(), first.size(), &out, LookupAppData, nullptr, &error), 1);
  EXPECT_EQ(vm_options_parse(second.data(), second.size(), &out, LookupAppData, nullptr, &error),
            2);
  // Compared by length, because the zeros are part of the result: 7 + 7 + 6 = 20 bytes. File order
  // is kept, which matters since Java lets the later -Xmx win.
  EXPECT_EQ(std::string(out.data, out.size), std::string("-Xmx1g\0-Xmx2g\0-Dx=1\0", 20));
  text_free(&out);
}

}  // namespace
