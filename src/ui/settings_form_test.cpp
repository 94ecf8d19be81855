// The settings form without a window: drawn from the key table, checked by the project-file
// reader's rules, opened from and saved to real project files in a scratch folder.
#include "ui/settings_form.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <array>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "testing/scratch_folder.h"
#include "ui/window_rules.h"

namespace {

using testing_support::ScratchFolder;

// Tests name a field by its id and get here the index that Text, SetText and Fault take, so they
// do not depend on the order of the table. An unknown id shows as an index at or past the end. The
// check is an EXPECT because an ASSERT cannot be used in a function that returns a value.
size_t At(const std::string& id) {
  size_t i = SettingsForm::Find(id);
  EXPECT_LT(i, SettingsForm::Fields().size()) << id;
  return i;
}

TEST(SettingsFormFields, EveryKeyOfTheTableIsAFieldOnItsSectionsTab) {
  // A set, so a field placed on two tabs counts once and the size comparison below stays
  // meaningful.
  std::set<std::string> onTabs;
  for (const FormTab& tab : SettingsForm::Tabs()) {
    for (size_t i : tab.fields) {
      EXPECT_EQ(SettingsForm::Fields()[i].section, tab.section);
      onTabs.insert(SettingsForm::Fields()[i].id);
    }
  }
  for (const ProjectKey& key : ProjectKeys()) {
    // A field's id is its section and key name joined by a dot: "icon" in section "app" gives
    // "app.icon".
    std::string id = std::string(key.section) + "." + key.name;
    const FieldSpec& field = SettingsForm::Fields()[At(id)];
    EXPECT_EQ(field.label, key.label) << id;
    EXPECT_EQ(field.help, key.help) << id;
    EXPECT_TRUE(onTabs.count(id)) << id;
  }
  EXPECT_TRUE(onTabs.count("messages.default.no_java"));
  EXPECT_TRUE(onTabs.count("messages.default.service_only"));
  // onTabs holds only ids taken from Fields(), so equal sizes mean that no field is missing from
  // the tabs and that no two fields share an id.
  EXPECT_EQ(onTabs.size(), SettingsForm::Fields().size());

  std::vector<std::string> titles;
  for (const FormTab& tab : SettingsForm::Tabs()) titles.push_back(tab.title);
  // The order counts as well as the names, so a new or moved tab has to be entered here. The
  // window test also expects eleven tabs.
  EXPECT_EQ(titles, (std::vector<std::string>{"Application", "Output", "JVM", "Runtime",
                                              "Embedding", "Splash", "Windows", "Service",
                                              "Version", "Messages", "Reserved"}));
}

TEST(SettingsFormFields, EachKindHasItsControl) {
  struct Case {
    const char* id;
    FieldControl control;
  };
  for (const Case& c :
       {Case{"app.main_class", FieldControl::Text}, Case{"app.icon", FieldControl::Path},
        Case{"jvm.options", FieldControl::List}, Case{"splash.timeout", FieldControl::Number},
        Case{"embed.extract_to", FieldControl::Choice}, Case{"output.console", FieldControl::Check},
        Case{"version.company_name", FieldControl::Paragraph},
        Case{"messages.default.no_java", FieldControl::Paragraph}}) {
    EXPECT_EQ(SettingsForm::Fields()[At(c.id)].control, c.control) << c.id;
  }
  // The choices are the very strings that SetText takes for this field and that the project file
  // holds, so a changed word here also changes what old files may say.
  EXPECT_EQ(SettingsForm::Fields()[At("app.single_instance")].choices,
            (std::vector<std::string>{"off", "message", "front"}));
}

// A scratch folder holding a JAR and an icon; the form's JAR is that JAR.
class SettingsFormTest : public ::testing::Test {
 protected:
  // With app.jar set the form is acceptable from the start, so a fault seen later comes from what
  // the test typed. The JAR's folder is also the base for relative paths until a project file is
  // opened or saved.
  void SetUp() override {
    jar_ = scratch_.Write("app.jar", "PK");
    scratch_.Write("app.ico", "icon");
    form_.SetText(At("app.jar"), jar_);
  }
  ScratchFolder scratch_;
  std::string jar_;
  SettingsForm form_;
};

TEST_F(SettingsFormTest, ValuesAreCheckedAsTypedByTheReadersRules) {
  // Declared ahead of the table because one row keeps a pointer to its characters.
  static const std::string tooLong(70000, 'x');
  struct Case {
    const char* id;
    const char* text;
    const char* fault;  // "" when the value is taken
  } cases[] = {
      {"splash.timeout", "60", ""},
      {"splash.timeout", "12x", "must be a whole number"},
      {"splash.timeout", "99999999999", "must be between 0 and 2147483647"},
      {"embed.extract_to", "temp", ""},
      {"embed.extract_to", "elsewhere",
       "must be one of \"app-folder\", \"app-subfolder\", \"temp\""},
      {"app.icon", "app.ico", ""},
      {"app.icon", "missing.ico", "no such file or folder: "},
      {"output.dir", "app.jar", "is not a folder: "},
      {"output.exe", "sub/launcher.exe", "must be a file name without a folder"},
      {"output.exe", "$(reboot)'\"-@.exe", ""},
      {"app.main_class", "a\tb", "control character"},
      {"jvm.min_version", "eleven", "must begin with a digit"},
      {"jvm.options", "-Xmx1g\n\n-Dname=$(id)\n", ""},
      {"app.class_path", "lib/a.jar\nlib;b.jar", "must not hold \";\""},
      {"version.language", "xx-nowhere", "no Windows locale has this language tag"},
      {"messages.default.no_java", tooLong.c_str(), "too long for the launcher"},
  };
  // Each row types one text into an otherwise good form and then resets the field, so Acceptable()
  // answers for that row alone.
  for (const Case& c : cases) {
    size_t i = At(c.id);
    form_.SetText(i, c.text);
    std::string fault = form_.Fault(i);
    if (std::string(c.fault).empty()) {
      EXPECT_EQ(fault, "") << c.id << " = " << c.text;
      EXPECT_TRUE(form_.Acceptable()) << c.id;
    } else {
      // Searched for, not compared whole, because some reasons go on after the part given in the
      // table: "no such file or folder: " is followed by a path.
      EXPECT_NE(fault.find(c.fault), std::string::npos) << c.id << ": " << fault;
      EXPECT_EQ(fault.find("Settings:"), std::string::npos) << fault;  // the reason alone
      EXPECT_FALSE(form_.Acceptable()) << c.id;
      // Settings() makes the same refusal as Acceptable(), so a caller that did not ask first gets
      // an exception and not half-checked settings.
      EXPECT_THROW(form_.Settings(), ProjectFileError) << c.id;
    }
    form_.SetText(i, "");
    // A choice is put back to a listed value. "app-folder" belongs to embed.extract_to, so a row
    // for a choice with other values needs its own reset.
    if (form_.Fields()[i].control == FieldControl::Choice) form_.SetText(i, "app-folder");
    EXPECT_TRUE(form_.Acceptable()) << c.id;
  }
}

TEST_F(SettingsFormTest, FieldsThatTogetherOverflowALauncherEntryAreNamed) {
  // Alone each fits; the launcher's class path holds both lists together.
  std::string items;
  // One list comes to 900 × 39 characters plus 2590 digits, line breaks included: 37690. That is
  // taken alone, while both lists together, 75380, are refused.
  for (int i = 0; i < 900; ++i)
    items += "lib/some-rather-long-library-name-" + std::to_string(i) + ".jar\n";
  form_.SetText(At("app.class_path"), items);
  EXPECT_EQ(form_.Fault(At("app.class_path")), "");
  form_.SetText(At("app.add_class_path"), items);
  EXPECT_FALSE(form_.Acceptable());
  // The fault has to appear on a field, not only in Acceptable(), or the user would see OK
  // disabled without a reason.
  EXPECT_NE(form_.Fault(At("app.add_class_path")), "");
}

TEST_F(SettingsFormTest, OpenShowsTheFilesValuesAndARefusedFileChangesNothing) {
  std::string path =
      scratch_.Write("app.ostrel.toml",
                     "[app]\njar = \"app.jar\"\nicon = \"app.ico\"\n"
                     "[output]\nx64 = true\n[jvm]\noptions = [\"-Xmx1g\", \"-Da=b\"]\n"
                     "[splash]\ntimeout = 7\n[messages.default]\n4 = \"Kein Java\"\n"
                     "[messages.de-DE]\nno_java = \"Keine Laufzeit\"\n");
  form_.Open(path);
  EXPECT_EQ(form_.ProjectPath(), path);
  // The form shows the path as the file spells it; only the settings made from it hold the full
  // path.
  EXPECT_EQ(form_.Text(At("app.jar")), "app.jar");
  // A list is shown with one item to a line and no line break after the last.
  EXPECT_EQ(form_.Text(At("jvm.options")), "-Xmx1g\n-Da=b");
  EXPECT_EQ(form_.Text(At("output.x64")), "true");
  EXPECT_EQ(form_.Text(At("output.x86")), "true");  // the default, not set
  // Text() gives "true" for a set value and for a default alike; Given() is what tells them apart.
  EXPECT_FALSE(form_.Given(At("output.x86")));
  EXPECT_EQ(form_.Text(At("splash.timeout")), "7");
  // The file names this message by its number, 4, and the form shows it under its name, no_java.
  EXPECT_EQ(form_.Text(At("messages.default.no_java")), "Kein Java");
  EXPECT_TRUE(form_.Acceptable());

  std::string bad =
      scratch_.Write("bad.ostrel.toml", "[app]\njar = \"app.jar\"\n\n[splash]\ntimeout = -1\n");
  // Caught by hand because the whole message is compared. The bad value stands on the fifth line,
  // counting the blank one, hence ":5:".
  try {
    form_.Open(bad);
    ADD_FAILURE() << "opened";
  } catch (const ProjectFileError& error) {
    EXPECT_EQ(std::string(error.what()),
              bad + ":5: splash.timeout: must be between 0 and 2147483647");
  }
  // Path and value are both still those of the first file, so Open must not store anything before
  // the whole new file has been read and checked.
  EXPECT_EQ(form_.ProjectPath(), path);
  EXPECT_EQ(form_.Text(At("splash.timeout")), "7");
}

TEST_F(SettingsFormTest, HostileProjectFilesAreRefusedOrReadAsTheyAre) {
  // A pipe would keep the app waiting: refused before it is read.
  std::string pipe = scratch_.Path("pipe.ostrel.toml");
  // Opening a pipe for reading waits for a writer, and there is none here, so a reader that opened
  // it before looking at its type would hang the test. ASSERT, because without the pipe Open would
  // fail for another reason.
  ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
  try {
    form_.Open(pipe);
    ADD_FAILURE() << "a pipe opened";
  } catch (const ProjectFileError& error) {
    EXPECT_NE(std::string(error.what()).find("not a regular file"), std::string::npos)
        << error.what();
  }
  // A name no shell may see, and values that look like commands, are kept as they are.
  std::string odd = scratch_.Write("-$(touch x) 'q'.toml",
                                   "[app]\njar = \"app.jar\"\n[jvm]\noptions = [\"-D$(id)\", "
                                   "\"@args\"]\n[version]\ncomments = \"two\\nlines\"\n");
  form_.Open(odd);
  EXPECT_EQ(form_.Text(At("jvm.options")), "-D$(id)\n@args");
  // The file holds the two characters \n, a TOML escape, which the form shows as a real line
  // break.
  EXPECT_EQ(form_.Text(At("version.comments")), "two\nlines");
  form_.Save(odd);
  // Read back once without the form and once with a new form, so an error in writing cannot be
  // hidden by the values still held in form_.
  EXPECT_EQ(LoadProjectFile(odd).project.JvmOptions,
            (std::vector<std::string>{"-D$(id)", "@args"}));
  SettingsForm reopened;
  reopened.Open(odd);
  EXPECT_EQ(reopened.Text(At("jvm.options")), "-D$(id)\n@args");
  EXPECT_EQ(reopened.Text(At("version.comments")), "two\nlines");
  // A file named x would be the trace of the "touch x" in the name having been run in this folder.
  EXPECT_FALSE(std::filesystem::exists(scratch_.Path("x")));
}

TEST_F(SettingsFormTest, LanguagesAreChosenAddedAndRemovedByTheReadersRules) {
  std::string path =
      scratch_.Write("app.ostrel.toml",
                     "[app]\njar = \"app.jar\"\n[messages.fr]\nno_java = \"Pas de Java\"\n"
                     "[messages.default]\n4 = \"No Java\"\n[messages.de-DE]\n");
  form_.Open(path);
  // The file lists fr, default, de-DE. The form puts default first and sorts the others by tag,
  // and it keeps de-DE although that table is empty.
  EXPECT_EQ(form_.Languages(), (std::vector<std::string>{"default", "de-DE", "fr"}));
  EXPECT_EQ(form_.ShownLanguage(), 0u);
  // The same two indexes serve each language: a message field reads and writes the table that is
  // shown at the moment.
  size_t noJava = At("messages.default.no_java");
  size_t running = At("messages.default.already_running");
  EXPECT_EQ(form_.Text(noJava), "No Java");
  // For the default table the placeholder is the built-in text, even while the field holds a text
  // of its own.
  EXPECT_EQ(form_.Placeholder(noJava),
            "Unable to locate suitable Java Runtime (min %s) on this machine.");

  // A language's empty message stands for the default table's text, else the built-in one.
  form_.ShowLanguage(2);
  EXPECT_EQ(form_.Text(noJava), "Pas de Java");
  form_.SetText(noJava, "");
  // The French text is gone, so the default table's "No Java" would be used. The other message has
  // no default text either and falls through to the built-in one.
  EXPECT_EQ(form_.Placeholder(noJava), "No Java");
  EXPECT_EQ(form_.Placeholder(running), "An instance of this program is already running.");
  form_.SetText(running, "D\u00e9j\u00e0 lanc\u00e9");
  form_.ShowLanguage(0);
  EXPECT_EQ(form_.Text(noJava), "No Java");
  // What was typed while French was shown must not turn up in the default table.
  EXPECT_EQ(form_.Text(running), "");

  static const std::string longTag(5000, 'd');
  struct Case {
    std::string tag;
    const char* fault;  // "" when the tag can be added
  } cases[] = {
      {"", ""},
      {"it", ""},
      {"en_GB", ""},
      {"de", "a second message set for the same language"},  // de-DE's language
      {"de_DE", "a second message set for the same language"},
      {"fr", "a second message set for the same language"},
      {"default", "a second message set for the same language"},
      {"xx-nowhere", "no Windows locale has this language tag"},
      {"$(touch x)", "no Windows locale has this language tag"},
      {"-de", "no Windows locale has this language tag"},
      {"it\n", "no Windows locale has this language tag"},
      {"\"it\"", "no Windows locale has this language tag"},
      {"\xff\xfe", "no Windows locale has this language tag"},
      {longTag, "no Windows locale has this language tag"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(form_.LanguageFault(c.tag), c.fault) << c.tag;
    // Only refused tags are passed to AddLanguage here. The good ones are just checked, which is
    // why the count stays at three through the loop.
    if (*c.fault != '\0') {
      EXPECT_FALSE(form_.AddLanguage(c.tag)) << c.tag;
      EXPECT_EQ(form_.Languages().size(), 3u) << c.tag;
    }
  }
  // An empty tag has no fault to show, yet nothing can be added under it, so a caller must look at
  // the result and not only at LanguageFault.
  EXPECT_FALSE(form_.AddLanguage(""));

  // Added in the order of the tags, and shown; removing shows the one before.
  ASSERT_TRUE(form_.AddLanguage("it"));
  EXPECT_EQ(form_.Languages(), (std::vector<std::string>{"default", "de-DE", "fr", "it"}));
  EXPECT_EQ(form_.ShownLanguage(), 3u);
  EXPECT_EQ(form_.Text(noJava), "");
  ASSERT_TRUE(form_.AddLanguage("en_GB"));
  // The table goes in after default and de-DE and ahead of fr, so it is shown at index 2. Removing
  // it then shows index 1, de-DE.
  EXPECT_EQ(form_.ShownLanguage(), 2u);
  form_.RemoveLanguage();
  EXPECT_EQ(form_.ShownLanguage(), 1u);
  EXPECT_EQ(form_.Languages(), (std::vector<std::string>{"default", "de-DE", "fr", "it"}));
  form_.ShowLanguage(0);
  form_.RemoveLanguage();
  // The default table cannot be removed: the call leaves all four in place.
  EXPECT_EQ(form_.Languages().size(), 4u);
  form_.ShowLanguage(9);  // no such table: nothing changes
  EXPECT_EQ(form_.ShownLanguage(), 0u);
  EXPECT_FALSE(std::filesystem::exists(scratch_.Path("x")));
}

TEST_F(SettingsFormTest, ABadMessageOfALanguageNotShownKeepsOkDisabledAndIsNamed) {
  static const std::string tooLong(70000, 'x');
  size_t noJava = At("messages.default.no_java");
  ASSERT_TRUE(form_.AddLanguage("de-DE"));
  // AddLanguage has already switched to de-DE, so this text goes into that table and not into the
  // default one.
  form_.SetText(noJava, tooLong);
  EXPECT_NE(form_.Fault(noJava).find("too long for the launcher"), std::string::npos);
  // The list leaves out the language on show, because Fault() already reports its messages next to
  // their fields.
  EXPECT_TRUE(form_.FaultyHiddenLanguages().empty());

  form_.ShowLanguage(0);
  EXPECT_EQ(form_.Fault(noJava), "");
  EXPECT_FALSE(form_.Acceptable());
  EXPECT_EQ(form_.FaultyHiddenLanguages(), (std::vector<std::string>{"de-DE"}));
  EXPECT_EQ(window_rules::HiddenLanguageFaults(form_.FaultyHiddenLanguages()),
            "A message has a fault in de-DE: choose the language to see it.");
  // Settings and Save look at the hidden tables too; otherwise a text that no field shows as wrong
  // would get into a file.
  EXPECT_THROW(form_.Settings(), ProjectFileError);
  EXPECT_THROW(form_.Save(scratch_.Path("app.ostrel.toml")), ProjectFileError);

  // Removing the language removes its fault.
  form_.ShowLanguage(1);
  form_.RemoveLanguage();
  EXPECT_TRUE(form_.Acceptable());
  // The set that is left is the default one.
  EXPECT_EQ(form_.Settings().project.MessageSets.size(), 1u);
}

TEST_F(SettingsFormTest, SavedFileReadsBackToTheSameSettings) {
  std::string path = scratch_.Write(
      "app.ostrel.toml", "[app]\njar = \"app.jar\"\n[messages.de-DE]\nno_java = \"Keine\"\n");
  form_.Open(path);
  form_.SetText(At("app.icon"), "app.ico");
  form_.SetText(At("app.main_class"), "com.example.Main");
  form_.SetText(At("jvm.options"), "-Dq=\"quoted\" $(x)\n-Xss2m");
  form_.SetText(At("splash.watch"), "3");
  form_.SetText(At("app.single_instance"), "front");
  form_.SetText(At("output.console"), "true");
  form_.SetText(At("version.company_name"), "Line one\nLine two");
  form_.SetText(At("messages.default.no_java"), "No Java \"here\"");
  // The German table edited, a French one added, an Italian one left empty.
  form_.ShowLanguage(1);
  // The id still says "default", but with language 1 shown the text goes into the de-DE table.
  form_.SetText(At("messages.default.no_java"), "Keine \"Java\"-Laufzeit\n(mindestens %s)");
  form_.SetText(At("messages.default.service_only"), "Nur als Dienst.");
  ASSERT_TRUE(form_.AddLanguage("fr"));
  form_.SetText(At("messages.default.load_jvm"), "JVM introuvable : %s");
  // Nothing is typed for Italian: the test needs an empty table, to see that saving does not drop
  // it.
  ASSERT_TRUE(form_.AddLanguage("it"));
  ASSERT_TRUE(form_.Acceptable());
  form_.Save(path);

  BuildSettings shown = form_.Settings();
  BuildSettings saved = LoadProjectFile(path);
  // Both settings are written out as text and compared, which covers keys the test never set as
  // well as those it did.
  EXPECT_EQ(WriteProjectKeys(saved, saved.project, KeyStyle::Resolved),
            WriteProjectKeys(shown, shown.project, KeyStyle::Resolved));
  EXPECT_EQ(saved.project.AppIcon, scratch_.Path("app.ico"));
  ASSERT_EQ(saved.project.MessageSets.size(), 4u);
  // Set 1 is de-DE, in the order of the language list. Message 4 is at index 3, as Texts counts
  // from zero.
  EXPECT_EQ(saved.project.MessageSets[1].Texts[3], u"Keine \"Java\"-Laufzeit\n(mindestens %s)");
  EXPECT_EQ(saved.project.MessageSets[3].Texts, (std::array<std::u16string, 21>{}));  // Italian

  SettingsForm reopened;
  reopened.Open(path);
  // An ASSERT, since the loop below relies on both forms having these four languages at the same
  // indexes.
  ASSERT_EQ(reopened.Languages(), (std::vector<std::string>{"default", "de-DE", "fr", "it"}));
  for (size_t language = 0; language < 4; ++language) {
    // Both forms must show the same language before their texts are compared, as the message
    // fields follow the one shown.
    form_.ShowLanguage(language);
    reopened.ShowLanguage(language);
    for (size_t i = 0; i < SettingsForm::Fields().size(); ++i) {
      EXPECT_EQ(reopened.Text(i), form_.Text(i)) << SettingsForm::Fields()[i].id << language;
    }
  }
  // Only the saved file has been added: no temporary file stays behind.
  EXPECT_EQ(scratch_.List(), (std::vector<std::string>{"app.ico", "app.jar", "app.ostrel.toml"}));
}

TEST_F(SettingsFormTest, SavingElsewhereKeepsRelativePathsPointingAtTheirFiles) {
  form_.SetText(At("app.icon"), "app.ico");  // relative to the JAR's folder
  scratch_.MakeFolder("projects");
  std::string path = scratch_.Path("projects/app.ostrel.toml");
  // From here on relative paths start from projects/, not from the JAR's folder, so the icon's
  // path has to be adjusted while saving.
  form_.Save(path);
  EXPECT_EQ(form_.ProjectPath(), path);
  BuildSettings saved = LoadProjectFile(path);
  EXPECT_EQ(saved.project.AppIcon, scratch_.Path("app.ico"));
  // The form goes on with the new folder as its base and must still find the icon from there.
  EXPECT_EQ(form_.Fault(At("app.icon")), "");
}

TEST_F(SettingsFormTest, AFailedSaveLeavesNoFileAndTheOldOneAsItWas) {
  std::string old = scratch_.Write("app.ostrel.toml", "old");
  form_.SetText(At("app.main_class"), "Main");
  EXPECT_THROW(form_.Save(scratch_.Path("missing/app.ostrel.toml")), ProjectFileError);
  // The path is taken over only after a save that worked, so the form does not claim a file that
  // was never written.
  EXPECT_EQ(form_.ProjectPath(), "");
  EXPECT_EQ(scratch_.List(), (std::vector<std::string>{"app.ico", "app.jar", "app.ostrel.toml"}));

  // A folder in the file's place: the temporary file is removed again.
  scratch_.MakeFolder("taken.toml");
  EXPECT_THROW(form_.Save(scratch_.Path("taken.toml")), ProjectFileError);
  // The folder is still there and nothing was left beside it.
  EXPECT_EQ(scratch_.List(),
            (std::vector<std::string>{"app.ico", "app.jar", "app.ostrel.toml", "taken.toml"}));
  (void)old;
}

TEST_F(SettingsFormTest, SettingsNeedAJarAndALauncher) {
  SettingsForm empty;
  EXPECT_THROW(empty.Settings(), ProjectFileError);
  // Nor is such a file saved: it could not be opened again.
  EXPECT_THROW(empty.Save(scratch_.Path("empty.ostrel.toml")), ProjectFileError);
  EXPECT_EQ(scratch_.List(), (std::vector<std::string>{"app.ico", "app.jar"}));
  // By default x86 is on and x64 is off, so this one change leaves no launcher to build.
  form_.SetText(At("output.x86"), "false");
  try {
    form_.Settings();
    ADD_FAILURE() << "no launcher accepted";
  } catch (const ProjectFileError& error) {
    EXPECT_NE(std::string(error.what()).find("no launcher would be built"), std::string::npos);
  }
  form_.SetText(At("output.x64"), "true");
  BuildSettings settings = form_.Settings();
  EXPECT_FALSE(settings.build32);
  EXPECT_TRUE(settings.build64);
  EXPECT_EQ(settings.outputDir, scratch_.path());  // beside the JAR, as ostrelc build app.jar
}

}  // namespace
