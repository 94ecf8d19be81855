/*
 * Turns the command line of the build command into build settings in two stages. AddBuildOptions
 * ties each option to a field of BuildOptions, which the parser fills. ResolveBuildSettings,
 * called once parsing is done, picks base settings by the input's name, gathers the given flags in
 * a TOML table laid out like a project file, and has ReadProjectKeys put that table over the base.
 * A flag therefore beats the file's value for the same key. Bad input leaves by a thrown
 * ProjectFileError, never as half-resolved settings.
 */
#include "cli/build_options.h"

#include <CLI/CLI.hpp>
#include <map>
#include <string_view>

#include "platform/paths.h"
#include "project/project_keys.h"
#include "project/setting_text.h"

// CLI11 keeps references to the fields and writes them during the parse, so `options` must outlive
// the parse of `command`. A field whose option is not given keeps its initial value, which
// ResolveBuildSettings takes to mean "not given".
void AddBuildOptions(CLI::App& command, BuildOptions& options) {
  command.add_option("input", options.input, "A project file (.toml) or an executable JAR")
      ->required();
  command.add_option("--icon", options.icon, "An icon (.ico) for the launcher");
  command.add_flag("--console", options.console,
                   "Build a console launcher instead of a windowed one");
  command.add_option("--service", options.service, "Windows service name")->type_name("NAME");
  command
      .add_option("--service-stop", options.serviceStop,
                  "Static method that stops the service, such as com.example.App.stop "
                  "(default: System.exit(0))")
      ->type_name("CLASS.METHOD");
  // This and the next two numbers go into std::optional fields, so that an explicit 0 or a value
  // equal to the default can be told from an absent option.
  command
      .add_option("--service-stop-timeout", options.serviceStopTimeout,
                  "Seconds a stop may take before the process is ended (default 20)")
      ->type_name("SECONDS");
  command
      .add_option("--service-restart-delay", options.serviceRestartDelay,
                  "Seconds before a failed service is restarted (default 10)")
      ->type_name("SECONDS");
  command
      .add_option("--service-restarts", options.serviceRestarts,
                  "How often a failed service is restarted: 0 every time (default), -1 never")
      ->type_name("N");
  command.add_flag("--service-only", options.serviceOnly,
                   "Refuse to run without arguments outside the service manager");
  auto* x64 = command.add_flag("--x64", options.x64, "Also build the 64-bit launcher");
  auto* x86Only = command.add_flag("--x86-only", options.x86Only, "Build only the 32-bit launcher");
  auto* x64Only = command.add_flag("--x64-only", options.x64Only, "Build only the 64-bit launcher");
  // CLI11 records an exclusion on both options, so these two lines cover all three pairs.
  // ResolveBuildSettings relies on it: at most one of the three flags is set when it writes
  // output.x86 and output.x64.
  x64->excludes(x86Only)->excludes(x64Only);
  x86Only->excludes(x64Only);
  // A vector option may otherwise go on collecting the words after its first value. With extra
  // arguments off, each occurrence takes one value: "--jvm-option -Xmx2g --jvm-option -Xms1g"
  // gives two items in that order, and a following word is left for the input. The same holds for
  // --embed and --version-info.
  command
      .add_option("--jvm-option", options.jvmOptions,
                  "A JVM option such as -Xmx2g (repeatable; replaces the file's options)")
      ->allow_extra_args(false)
      ->type_name("OPTION");
  command.add_option("--min-java", options.minJava, "Lowest accepted Java version")
      ->type_name("VERSION");
  command
      .add_option("--jvm-dll", options.jvmDll,
                  "jvm.dll to load, relative to the launcher (bundled runtime)")
      ->type_name("PATH");
  command
      .add_option("--embed", options.embed,
                  "A JAR file or folder to pack into the launcher (repeatable; replaces the "
                  "file's list)")
      ->allow_extra_args(false)
      ->type_name("PATH");
  command.add_option("--splash", options.splash, "Splash bitmap (.bmp)")->type_name("FILE");
  command.add_flag("--no-jar-splash", options.noJarSplash,
                   "Do not use the image the JAR's manifest names as SplashScreen-Image");
  command
      .add_option("--version-info", options.versionInfo,
                  "A version key and its value, such as file_version=1.2.3.4 or "
                  "company_name=Tarnwick (repeatable)")
      ->allow_extra_args(false)
      ->type_name("KEY=VALUE");
  command
      .add_option("--manifest", options.manifest,
                  "Application manifest: style, admin, combine, none or a manifest file")
      ->type_name("style|admin|combine|none|FILE");
  command.add_option("--output-dir", options.outputDir, "Folder the launchers are written to")
      ->type_name("DIR");
  // type_name only changes the help text; the parser accepts any word here. An unlisted word is
  // carried on as the key's value and judged when the keys are read.
  command
      .add_option("--single-instance", options.singleInstance,
                  "A second start of the launcher: off, message (message 1) or front (bring the "
                  "running application's window to the front)")
      ->type_name("off|message|front");
  command
      .add_option("--download-page", options.downloadPage,
                  "An https address offered when no suitable Java is found")
      ->type_name("URL");
  command
      .add_option("--class-data-sharing", options.classDataSharing,
                  "auto: keep an archive of the application's classes and map it on every later "
                  "start (Java 10 and later); off: never")
      ->type_name("auto|off");
  command
      .add_option("--bundle-runtime", options.bundleRuntime,
                  "A 32-bit Windows Java runtime folder the 32-bit launcher carries")
      ->type_name("DIR");
  command
      .add_option("--bundle-runtime64", options.bundleRuntime64,
                  "A 64-bit Windows Java runtime folder the 64-bit launcher carries")
      ->type_name("DIR");
  command
      .add_option("--runtime-mode", options.runtimeMode,
                  "inside: pack the runtime into the launcher (default); beside: copy it into a "
                  "runtime folder beside the launcher")
      ->type_name("inside|beside");
  command.add_flag("--runtime-fallback", options.runtimeFallback,
                   "Look for Java as usual when the launcher cannot unpack its runtime");
  // This flag and the three signing options after it have no project-file key, and
  // ResolveBuildSettings does not look at them. RunBuild and SigningOf read them straight from the
  // options.
  command.add_flag("--print-config", options.printConfig,
                   "Print the resolved settings as a project file that builds the same "
                   "launcher, the launcher's configuration table as comments; build nothing");
  command
      .add_option("--sign", options.sign,
                  "Sign each launcher with this PKCS#12 certificate (SHA-256); the password "
                  "comes from OSTREL_SIGN_PASSWORD or --sign-password-file")
      ->type_name("FILE.p12");
  command
      .add_option("--sign-password-file", options.signPasswordFile,
                  "File holding the certificate's password")
      ->type_name("FILE");
  command
      .add_option("--timestamp-url", options.timestampUrl, "Time-stamp server for the signature")
      ->type_name("URL");
}

bool IsProjectFileName(const std::string& input) {
  // The name alone decides, never the contents: ".toml" at its end, in any case, is a project
  // file ("app.TOML" too); anything else ("app.toml.bak" too) is read as a JAR.
  const std::string suffix = ".toml";
  // Keeps the unsigned subtraction below from wrapping round for names shorter than five
  // characters.
  if (input.size() < suffix.size()) return false;
  for (size_t i = 0; i < suffix.size(); ++i) {
    // Walks the last five characters: "app.TOML" has eight, so the comparison starts at index 3,
    // the dot.
    char c = input[input.size() - suffix.size() + i];
    // Lowers ASCII letters by hand, so the answer does not depend on the locale and bytes of a
    // UTF-8 name are left as they are.
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != suffix[i]) return false;
  }
  return true;
}

namespace {

// Finds or creates a section, so several flags can add keys to the same one in whatever order they
// are handled. as_table() gives null for a value that is not a table; that cannot happen while the
// top level of `flags` is filled through this function alone.
toml::table& Section(toml::table& flags, const char* name) {
  if (!flags.contains(name)) flags.insert(name, toml::table{});
  return *flags[name].as_table();
}

// The flag behind each key that a flag sets, as messages name it.
std::map<std::string, std::string> FlagNames() {
  // Both stop keys lead back to --service-stop, because that one flag is split into two keys. The
  // map is built anew for each call, which lets ResolveBuildSettings add its version.* entries to
  // its own copy.
  return {
      {"app.icon", "--icon"},
      {"app.single_instance", "--single-instance"},
      {"output.console", "--console"},
      {"output.dir", "--output-dir"},
      {"service.name", "--service"},
      {"service.stop_class", "--service-stop"},
      {"service.stop_method", "--service-stop"},
      {"service.stop_timeout", "--service-stop-timeout"},
      {"service.restart_delay", "--service-restart-delay"},
      {"service.restarts", "--service-restarts"},
      {"service.service_only", "--service-only"},
      {"jvm.options", "--jvm-option"},
      {"jvm.min_version", "--min-java"},
      {"jvm.dll", "--jvm-dll"},
      {"jvm.download_page", "--download-page"},
      {"jvm.class_data_sharing", "--class-data-sharing"},
      {"embed.jars", "--embed"},
      {"runtime.bundle", "--bundle-runtime"},
      {"runtime.bundle64", "--bundle-runtime64"},
      {"runtime.mode", "--runtime-mode"},
      {"runtime.fallback", "--runtime-fallback"},
      {"splash.bitmap", "--splash"},
      {"splash.jar_image", "--no-jar-splash"},
      {"windows.manifest", "--manifest"},
  };
}

// Keeps the order and any duplicates of the command line. The list becomes a single key, so it
// stands against the file's list as a whole, not item by item.
toml::array ArrayOf(const std::vector<std::string>& items) {
  toml::array array;
  for (const std::string& item : items) array.push_back(item);
  return array;
}

}  // namespace

// The order matters: base settings first, then the flags, then the checks that need both together.
// Checking the file's settings alone could refuse a combination that a flag is there to change.
BuildSettings ResolveBuildSettings(const BuildOptions& options) {
  bool projectFile = IsProjectFileName(options.input);
  if (!projectFile) {
    // The JAR's file name becomes the first item of the launcher's class path.
    std::string fault = SettingTextFault(
        std::string_view(options.input).substr(platform::FileNameStart(options.input)),
        TextKind::Plain);
    // An empty fault means the name is acceptable. Only the part after the last folder is tested,
    // since the folders do not enter the class path item.
    if (!fault.empty()) throw ProjectFileError("command line: the JAR's file name " + fault);
  }
  BuildSettings settings =
      projectFile ? LoadProjectFile(options.input) : DefaultBuildSettings(options.input);

  // Every flag becomes the project-file key it stands for, so that it is checked the same way.
  toml::table flags;
  // An empty text counts as not given, so --icon "" leaves the file's icon in place. Likewise a
  // switch that is off adds no key: without --console, a file's own console setting stands.
  if (!options.icon.empty()) Section(flags, "app").insert_or_assign("icon", options.icon);
  if (options.console) Section(flags, "output").insert_or_assign("console", true);
  if (options.x64) Section(flags, "output").insert_or_assign("x64", true);
  // Both keys are written, so that the "only" flags also override a file that asks for the other
  // launcher. Plain --x64 writes one key and leaves x86 to the file or the default.
  if (options.x86Only) {
    Section(flags, "output").insert_or_assign("x86", true);
    Section(flags, "output").insert_or_assign("x64", false);
  }
  if (options.x64Only) {
    Section(flags, "output").insert_or_assign("x86", false);
    Section(flags, "output").insert_or_assign("x64", true);
  }
  if (!options.outputDir.empty()) {
    Section(flags, "output").insert_or_assign("dir", options.outputDir);
  }
  if (!options.service.empty()) {
    Section(flags, "service").insert_or_assign("name", options.service);
  }
  if (!options.serviceStop.empty()) {
    // The last dot divides class from method: in "com.example.App.stop" it is at index 15, giving
    // "com.example.App" and "stop". Refused are "stop" (no dot), ".stop" (no class) and "App." (no
    // method).
    size_t dot = options.serviceStop.rfind('.');
    if (dot == std::string::npos || dot == 0 || dot + 1 == options.serviceStop.size()) {
      throw ProjectFileError("--service-stop: " + options.serviceStop +
                             ": write the class and the method, such as com.example.App.stop");
    }
    Section(flags, "service").insert_or_assign("stop_class", options.serviceStop.substr(0, dot));
    Section(flags, "service").insert_or_assign("stop_method", options.serviceStop.substr(dot + 1));
  }
  // Tests whether the option was given, not its value, so a 0 here, or a -1 for the restarts,
  // still becomes a key.
  if (options.serviceStopTimeout) {
    Section(flags, "service").insert_or_assign("stop_timeout", *options.serviceStopTimeout);
  }
  if (options.serviceRestartDelay) {
    Section(flags, "service").insert_or_assign("restart_delay", *options.serviceRestartDelay);
  }
  if (options.serviceRestarts) {
    Section(flags, "service").insert_or_assign("restarts", *options.serviceRestarts);
  }
  if (options.serviceOnly) Section(flags, "service").insert_or_assign("service_only", true);
  if (!options.jvmOptions.empty()) {
    Section(flags, "jvm").insert_or_assign("options", ArrayOf(options.jvmOptions));
  }
  if (!options.minJava.empty()) {
    Section(flags, "jvm").insert_or_assign("min_version", options.minJava);
  }
  if (!options.jvmDll.empty()) Section(flags, "jvm").insert_or_assign("dll", options.jvmDll);
  if (!options.singleInstance.empty()) {
    Section(flags, "app").insert_or_assign("single_instance", options.singleInstance);
  }
  if (!options.downloadPage.empty()) {
    Section(flags, "jvm").insert_or_assign("download_page", options.downloadPage);
  }
  if (!options.classDataSharing.empty()) {
    Section(flags, "jvm").insert_or_assign("class_data_sharing", options.classDataSharing);
  }
  if (!options.bundleRuntime.empty()) {
    Section(flags, "runtime").insert_or_assign("bundle", options.bundleRuntime);
  }
  if (!options.bundleRuntime64.empty()) {
    Section(flags, "runtime").insert_or_assign("bundle64", options.bundleRuntime64);
  }
  if (!options.runtimeMode.empty()) {
    Section(flags, "runtime").insert_or_assign("mode", options.runtimeMode);
  }
  if (options.runtimeFallback) Section(flags, "runtime").insert_or_assign("fallback", true);
  if (!options.embed.empty()) {
    Section(flags, "embed").insert_or_assign("jars", ArrayOf(options.embed));
  }
  if (!options.splash.empty()) {
    Section(flags, "splash").insert_or_assign("bitmap", options.splash);
  }
  // The flag is a negative and the key a positive, hence false.
  if (options.noJarSplash) Section(flags, "splash").insert_or_assign("jar_image", false);
  if (!options.manifest.empty()) {
    Section(flags, "windows").insert_or_assign("manifest", options.manifest);
  }
  std::map<std::string, std::string> names = FlagNames();
  for (const std::string& pair : options.versionInfo) {
    // The first equals sign divides the pair, so a value may hold more of them: "comments=a=b"
    // gives the key "comments" and the value "a=b". "comments=" passes with an empty value, while
    // "=x" is refused for want of a key.
    size_t equals = pair.find('=');
    if (equals == std::string::npos || equals == 0) {
      throw ProjectFileError("--version-info: " + pair + ": write KEY=VALUE");
    }
    std::string key = pair.substr(0, equals);
    std::string value = pair.substr(equals + 1);
    // Lets a message about version.file_version name "--version-info file_version", the form the
    // user typed. The keys are free text, so these entries cannot be listed in FlagNames.
    names["version." + key] = "--version-info " + key;
    // The one version key stored as a boolean rather than text, so the word is converted here;
    // only the exact lower-case spellings pass.
    if (key == "include") {
      if (value != "true" && value != "false") {
        throw ProjectFileError("--version-info: version.include: must be true or false");
      }
      Section(flags, "version").insert_or_assign(key, value == "true");
    } else {
      // When a key is repeated, the last value on the command line wins.
      Section(flags, "version").insert_or_assign(key, value);
    }
  }
  // Names given on the command line are taken against the folder the command started in.
  ReadProjectKeys(flags, "command line", false, platform::CurrentFolder(), settings, names);
  // Has to follow ReadProjectKeys, so that it judges the targets left after the flags are applied.
  CheckTargets(settings, "command line");
  // The class path reaches the JAR from the launchers' folder; refused before anything is built.
  if (!settings.classPath) {
    // Called only for the exception it may throw; no result is used. A class path set in the
    // settings skips this step.
    try {
      JarFolderFromLauncher(settings);
    } catch (const ProjectFileError& error) {
      // Puts the source in front of the message: the project file as it was typed, or "command
      // line" when the input is a JAR.
      throw ProjectFileError((projectFile ? options.input : "command line") + ": " + error.what());
    }
  }
  return settings;
}
