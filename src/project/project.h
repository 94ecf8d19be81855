// The launcher project: every setting of the launcher about to be generated, and the operations
// that read a JAR into it and turn it into launcher executables. One instance, CurrentProject.
#pragma once

#include <array>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "input/manifest_reader.h"
#include "tools/link_arguments.h"

class ConsoleInterface;

/// The 21 run-time messages of the launcher in one language; Texts[0] is message 1. An empty text
/// means "use the default text of the same number".
struct MessageSet {
  static constexpr int kCount = 21;
  uint32_t Language = 0;  // Windows locale id; only the low 16 bits are written
  std::array<std::u16string, kCount> Texts;
};

/// The 21 default message texts, message 1 first.
extern const std::array<const char*, MessageSet::kCount> kDefaultMessageTexts;

class Project {
 public:
  Project();

  // ---- settings, in declaration order (narrow texts are in the host's narrow code page) ----
  std::string ProjectFile;
  int32_t ApplicationType = 1;
  int32_t RedirectStdOutType = 2;
  int32_t RedirectStdErrType = 2;
  int32_t Setting1033 = 3;
  int32_t Setting1039 = 1;
  int32_t StdOutAppend = 0;
  int32_t StdErrAppend = 0;
  int32_t ClassDataSharing = 1;
  std::string AppIcon;
  std::string TargetExe;
  std::string TargetExe64;
  std::string RedirectStdOut;
  std::string RedirectStdErr;
  std::string JvmSearchOrder;
  std::string Classpath;     // list text, items separated by "|" (see SplitList)
  std::string EmbeddedJars;  // list text
  std::string JvmDll;
  std::vector<std::string> JvmOptions;  // the project's own, one option an item
  std::string JvmMinVer;
  std::string Setting1040;  // kept by Reset
  std::string Setting1041;  // kept by Reset
  int32_t Setting1006 = 0;
  int32_t ExtractJarsLocal = 2;
  int32_t Setting1015 = 0;
  int32_t Setting1016 = 0;
  int32_t Setting1029 = 0;
  int32_t Setting1037 = 0;
  std::string Setting1011;
  std::string AppClass;
  std::string Setting1013;
  std::string Setting1035;
  std::string Setting1014;
  std::string Setting1038;
  std::string ServiceName;
  std::string ServiceDesc;
  std::string ServiceDependency;  // list text
  std::string Setting1019;
  std::string Setting1020;
  std::string InstallCmd;
  std::string UninstallCmd;
  int32_t Setting1021 = 0;
  int32_t Setting1022 = 0;
  int32_t Setting1023 = 0;
  int32_t Setting1034 = 0;
  int32_t Setting1036 = 0;
  std::string SplashScreenBitmap;
  std::string SplashScreenTitle;
  int32_t SplashScreenWatch = 1;
  int32_t SplashScreenTimeout = 5;
  int32_t ManifestFileType = 1;
  std::string ManifestFile;
  int32_t IncludeVersion = 0;
  uint32_t VerLang = 0;
  std::array<int32_t, 4> FileVer{1, 0, 0, 0};
  std::array<int32_t, 4> ProductVer{1, 0, 0, 0};
  std::u16string CompanyName;
  std::u16string FileDescription;
  std::u16string FileVersion;
  std::u16string LegalCopyright;
  std::u16string LegalTrademarks;
  std::u16string InternalName;
  std::u16string ProductName;
  std::u16string ProductVersion;
  std::u16string Comments;
  MessageSet DefaultMessages;
  std::vector<MessageSet> MessageSets;
  /// The main section of the JAR's manifest as the last ReadJarManifest read it; not a launcher
  /// setting. What the build honours beyond the main class and class path (the JVM options, the
  /// splash image) comes from here.
  ManifestValues Manifest;
  /// The JAR the last ReadJarManifest read, as a full path; not a launcher setting.
  std::string JarPath;
  /// Not 0: when SplashScreenBitmap is empty, the image the JAR's manifest names as its
  /// SplashScreen-Image becomes the splash bitmap. A generator setting, not a launcher one.
  int32_t SplashScreenFromJar = 1;
  // A Java runtime the launcher carries: the folder for the 32-bit and for the 64-bit launcher
  // (empty: none), how it carries it (0 packed inside, unpacked on the first start; 1 copied
  // into "runtime" beside it) and whether a launcher that cannot unpack it searches as usual.
  std::string BundleRuntime;
  std::string BundleRuntime64;
  int32_t BundleMode = 0;
  int32_t BundleFallback = 0;

  // ---- project settings ----
  /// Every field back to its default (Setting1040 and Setting1041 keep theirs); reads the
  /// system's default locale id into VerLang and DefaultMessages; MessageSets = {DefaultMessages}.
  void Reset();
  /// A name with a folder part becomes a full path; a bare name goes into ProjectFile's folder.
  std::string ResolvePath(const std::string& name) const;

  // ---- Java application input ----
  /// Resets, reads the JAR's manifest through the extractor; true when it is an executable JAR.
  /// Throws FileReadException naming the JAR when the manifest cannot be extracted.
  bool ReadJarManifest(const std::string& jarPath);
  /// A Class-Path value into list items: every space becomes ";|".
  static std::string SplitClassPath(const std::string& value);
  /// An item as a list text holds it: one that holds "|" or begins with a double quote is
  /// enclosed in double quotes, each double quote inside doubled; any other is kept as it is.
  static std::string QuoteListItem(const std::string& item);
  /// The items as one list text, each as QuoteListItem writes it, separated by "|".
  static std::string MakeList(const std::vector<std::string>& items);
  /// The items of a list text, in order, empty ones included. An item that begins with a double
  /// quote holds the text up to the next double quote that is not doubled (a doubled one stands
  /// for one), "|" included, and then whatever follows up to the next "|".
  static std::vector<std::string> SplitList(const std::string& list);
  /// A list text into one text: its items joined as they are, codes 0-31 dropped from them.
  static std::string FlattenList(const std::string& list);
  /// The options as words of entry 1003: codes 0-31 dropped from each, old forms rewritten, those
  /// left empty dropped, separated by one blank; a word that holds a blank or begins with a double
  /// quote or "{" (the launcher's guard) is enclosed in double quotes, each inside doubled.
  static std::string TranslateJvmOptions(const std::vector<std::string>& options);
  /// The options a manifest's main section asks for ("java -jar" honours Add-Opens, Add-Exports,
  /// Enable-Native-Access and Launcher-Agent-Class), as words of entry 1003, each after a guard
  /// "{V}" so that the launcher gives it only to a runtime of version V or later; "" when it asks
  /// for none.
  static std::string ManifestJvmOptions(const ManifestOptions& options);
  /// Packs the JAR files of EmbeddedJars into the archive; false when there was nothing to pack.
  bool GenerateJars(const std::string& archivePath, ConsoleInterface* console) const;

  // ---- tools and toolchain ----
  /// Installation folder, toolchain folder, separator and file; with no file, the folder alone.
  static std::string ToolPath(const std::string& toolchain, const std::string& file);
  /// The text as one quoted command-line word: a program's start-up code reads back exactly the
  /// text (quotes inside, and backslashes before a quote, escaped).
  static std::string QuoteArgument(const std::string& text);
  /// Installation folder, "res", separator, the file (one trailing separator removed).
  static std::string ResourcePath(const std::string& file);
  /// Temporary folder followed by the 32 upper-case hex digits of a new GUID.
  static std::string MakeTempName();
  /// The full path an output name stands for, computed against the current folder now; throws
  /// FileWriteException when the current folder cannot be determined.
  std::string OutputPath(const std::string& name) const;
  /// Compiles the script with the toolchain's resource compiler (run in the script's folder, the
  /// private workspace, which also receives the object file) and links the target: under a unique
  /// temporary name beside it, renamed over it once complete. The launcher links the `pieces` of
  /// the runtime its script calls for, and with `bundled` the runtime that unpacks a carried one.
  void CompileAndLink(const std::string& toolchain, const std::string& scriptPath,
                      const std::string& objectPath, const std::string& target,
                      const LauncherPieces& pieces = {}, bool bundled = false) const;

  // ---- resource script ----
  /// Writes the resource script and builds TargetExe (w32) and TargetExe64 (w64).
  void Generate(ConsoleInterface* console) const;
  /// One of the project's own input files that the script uses: its full path, and the name of
  /// its copy in the workspace, the one name the script and the resource compiler see.
  struct ScriptInput {
    std::string path;
    const char* stagedName;
  };
  /// The project's own inputs of the script: icon, manifest file (when one is used), splash
  /// bitmap; those not set are left out.
  std::vector<ScriptInput> ScriptInputs() const;
  /// One entry of the launcher's configuration table: its id and the text it carries (a number
  /// as its decimal text; an empty text is written as the launcher's empty marker).
  struct ConfigEntry {
    int id;
    std::string value;
    bool number;
  };
  /// Every entry of the configuration table, in the order the script writes them.
  std::vector<ConfigEntry> ConfigEntries() const;
  /// The project-file keys that set an entry (a second one adds to the first); none for an entry
  /// no key sets as text.
  static std::vector<std::string> ConfigEntryKeys(int id);
  /// Why the entry cannot carry its value (too long, or the empty marker itself), as the end of a
  /// message ("is too long ..."); empty when it can.
  static std::string ConfigEntryFault(const ConfigEntry& entry);

  /// The whole resource script, front to back, into an open file. Every file the script uses
  /// (icon, manifest, splash bitmap, message table, the archive of embedded JAR files) is put into
  /// workspace (a folder path ending in a separator, which the caller removes on every path) under
  /// a name chosen here, and the script names it by that bare name: the resource compiler runs in
  /// the workspace. Generate calls it; tests read what it writes. Returns the optional pieces of
  /// the launcher runtime that the script's settings and resources call for.
  LauncherPieces WriteScript(std::FILE* script, ConsoleInterface* console,
                             const std::string& workspace) const;
  /// The script's parts after the error dialog, in the order they are written.
  void WriteConfigTable(std::FILE* script) const;
  void WriteVersionInfo(std::FILE* script, ConsoleInterface* console) const;
  /// UTF-16 units of the nine version texts together.
  size_t VersionTextUnits() const;
  void WriteMessageTables(std::FILE* script) const;

 private:
  struct DefaultsTag {};
  /// Every field at its default, without asking the system anything.
  explicit Project(DefaultsTag);
};

/// The program's one project.
extern Project CurrentProject;
