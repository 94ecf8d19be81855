package org.korvane.ostrel.maven;

import java.io.File;
import java.io.IOException;
import java.io.InputStream;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.ArrayList;
import java.util.List;
import java.util.Map;
import org.apache.maven.plugin.AbstractMojo;
import org.apache.maven.plugin.MojoExecutionException;
import org.apache.maven.plugin.MojoFailureException;
import org.apache.maven.plugins.annotations.Component;
import org.apache.maven.plugins.annotations.LifecyclePhase;
import org.apache.maven.plugins.annotations.Mojo;
import org.apache.maven.plugins.annotations.Parameter;
import org.apache.maven.project.MavenProject;
import org.apache.maven.project.MavenProjectHelper;

/**
 * Builds the Windows launcher of the project's JAR with ostrelc and attaches it to the project.
 *
 * <p>The settings come from the project's {@code app.ostrel.toml}, or from {@code <settings>},
 * whose keys are the project file's keys ({@code output.console}, {@code jvm.options}, ...). Either
 * way the JAR is the artifact this build made, and the launcher is written to the build folder
 * unless {@code output.dir} says otherwise.
 */
@Mojo(name = "build", defaultPhase = LifecyclePhase.PACKAGE, threadSafe = true)
public final class BuildMojo extends AbstractMojo {
  @Parameter(defaultValue = "${project}", readonly = true, required = true)
  private MavenProject project;

  @Component private MavenProjectHelper projectHelper;

  /** The Ostrel installation holding ostrelc; when not given, ostrelc is looked for on PATH. */
  @Parameter(property = "ostrel.home")
  private File ostrelHome;

  /** The project file; used when it exists and no {@code <settings>} are given. */
  @Parameter(property = "ostrel.projectFile", defaultValue = "${project.basedir}/app.ostrel.toml")
  private File projectFile;

  /**
   * Settings by the project file's keys, such as {@code <output.console>true</output.console>}. A
   * value {@code true} or {@code false}, a whole number, or a TOML array ({@code ["-Xmx2g"]}) is
   * written as it is; any other value as a text.
   */
  @Parameter private Map<String, String> settings;

  /** The classifier of the attached launcher. */
  @Parameter(property = "ostrel.classifier", defaultValue = "windows")
  private String classifier;

  /** The PKCS#12 certificate to sign the launcher with ({@code ostrelc build --sign}). */
  @Parameter(property = "ostrel.sign")
  private File sign;

  /**
   * A file holding the certificate's password. Without it the password comes from the environment
   * variable OSTREL_SIGN_PASSWORD of the Maven process, which ostrelc reads itself.
   */
  @Parameter(property = "ostrel.signPasswordFile")
  private File signPasswordFile;

  /** Skips the launcher. */
  @Parameter(property = "ostrel.skip", defaultValue = "false")
  private boolean skip;

  @Override
  public void execute() throws MojoExecutionException, MojoFailureException {
    if (skip) {
      getLog().info("Skipping the launcher (ostrel.skip)");
      return;
    }
    File jar = project.getArtifact().getFile();
    if (jar == null || !jar.isFile()) {
      throw new MojoFailureException(
          "ostrel:build needs the project's JAR: run it in the package phase or later, on a"
              + " project that makes a JAR");
    }
    String ostrelc = findOstrelc();
    Path basedir = project.getBasedir().toPath();
    Path buildDir = Path.of(project.getBuild().getDirectory());
    ProjectFile file;
    boolean fromSettings = settings != null && !settings.isEmpty();
    try {
      if (fromSettings) {
        file = ProjectFile.fromSettings(settings);
      } else if (projectFile.isFile()) {
        file = ProjectFile.read(projectFile.toPath());
      } else {
        throw new MojoFailureException(
            "ostrel:build has no settings: give <settings> or write " + projectFile
                + " (ostrelc init)");
      }
    } catch (IOException e) {
      throw new MojoExecutionException("Cannot read " + projectFile + ": " + e.getMessage(), e);
    } catch (IllegalArgumentException e) {
      throw new MojoFailureException("ostrel:build: " + e.getMessage());
    }
    file.set("app", "jar", ProjectFile.text(jar.getAbsolutePath()));
    file.setDefault("output", "dir", ProjectFile.text(buildDir.toAbsolutePath().toString()));

    // The project file lies beside the user's, whose relative paths it keeps.
    Path written = null;
    try {
      Files.createDirectories(buildDir);
      written = Files.createTempFile(basedir, ".ostrel-", ".toml");
      Files.write(written, file.lines(), StandardCharsets.UTF_8);
      List<String> command = new ArrayList<>();
      command.add(ostrelc);
      command.add("build");
      command.add(written.toString());
      if (sign != null) {
        command.add("--sign");
        command.add(sign.getAbsolutePath());
        if (signPasswordFile != null) {
          command.add("--sign-password-file");
          command.add(signPasswordFile.getAbsolutePath());
        }
      }
      String shownName = written.getFileName().toString();
      // ostrelc's messages name the file the settings came from.
      String userName = fromSettings ? "<settings>" : projectFile.getName();
      // The command line holds no secret: the password travels in the environment or a file.
      getLog().info("Running " + String.join(" ", command));
      ProcessBuilder builder = new ProcessBuilder(command).redirectErrorStream(true);
      builder.directory(basedir.toFile());
      Process process = builder.start();
      process.getOutputStream().close();
      String output;
      try (InputStream in = process.getInputStream()) {
        output = new String(in.readAllBytes(), StandardCharsets.UTF_8);
      }
      int exitCode = process.waitFor();
      for (String line : output.split("\r?\n")) {
        if (line.isEmpty()) continue;
        line = line.replace(shownName, userName);
        if (exitCode == 0) {
          getLog().info(line);
        } else {
          getLog().error(line);
        }
      }
      if (exitCode != 0) {
        throw new MojoFailureException(
            "ostrelc build failed with exit code " + exitCode + (exitCode == 2
                ? ": a setting is wrong (the line above names its key)"
                : ""));
      }
    } catch (IOException e) {
      throw new MojoExecutionException("Cannot run " + ostrelc + ": " + e.getMessage(), e);
    } catch (InterruptedException e) {
      Thread.currentThread().interrupt();
      throw new MojoExecutionException("Interrupted while ostrelc ran", e);
    } finally {
      if (written != null) {
        try {
          Files.deleteIfExists(written);
        } catch (IOException e) {
          getLog().warn("Cannot remove " + written + ": " + e.getMessage());
        }
      }
    }

    // The launchers' names, as the project file's keys or the JAR's name give them.
    String name = jar.getName().replaceFirst("(?i)\\.jar$", "");
    Path outputDir = file.outputDir(basedir);
    String exe = file.getText("output", "exe");
    String exe64 = file.getText("output", "exe64");
    if (!"false".equals(file.get("output", "x86"))) {
      attach(outputDir.resolve(exe != null ? exe : name + ".exe"), classifier);
    }
    if (file.isTrue("output", "x64")) {
      attach(outputDir.resolve(exe64 != null ? exe64 : name + "-x64.exe"), classifier + "-x64");
    }
  }

  private void attach(Path launcher, String launcherClassifier) throws MojoFailureException {
    if (!Files.isRegularFile(launcher)) {
      throw new MojoFailureException("ostrelc wrote no " + launcher);
    }
    projectHelper.attachArtifact(project, "exe", launcherClassifier, launcher.toFile());
    getLog().info("Attached " + launcher + " (classifier " + launcherClassifier + ")");
  }

  /** ostrelc from ostrelHome when it is given, else from PATH. */
  private String findOstrelc() throws MojoFailureException {
    if (ostrelHome != null) {
      File program = new File(ostrelHome, "ostrelc");
      if (program.isFile() && program.canExecute()) return program.getAbsolutePath();
      throw new MojoFailureException(
          "ostrelc is missing: " + program + " (<ostrelHome>) is not a program. Point"
              + " <ostrelHome> at an Ostrel installation, or leave it out to use ostrelc on PATH");
    }
    String path = System.getenv("PATH");
    if (path != null) {
      for (String folder : path.split(File.pathSeparator)) {
        if (folder.isEmpty()) continue;
        File program = new File(folder, "ostrelc");
        if (program.isFile() && program.canExecute()) return program.getAbsolutePath();
      }
    }
    throw new MojoFailureException(
        "ostrelc is missing: <ostrelHome> (property ostrel.home) is not set and no ostrelc is on"
            + " PATH. Install Ostrel (the .deb puts it on PATH) or set <ostrelHome>");
  }
}
