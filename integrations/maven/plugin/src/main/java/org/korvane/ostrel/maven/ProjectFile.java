package org.korvane.ostrel.maven;

import java.io.IOException;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.ArrayList;
import java.util.List;
import java.util.Map;
import java.util.TreeMap;
import java.util.regex.Matcher;
import java.util.regex.Pattern;

/**
 * A project file as lines of TOML, with the few changes the plugin makes: a key set in its table
 * (replacing the line that gives it, or added after the table's header). ostrelc checks the file;
 * the plugin only finds tables and keys by their lines.
 */
final class ProjectFile {
  private static final Pattern HEADER =
      Pattern.compile("^\\s*\\[\\s*([A-Za-z0-9_.-]+)\\s*\\]\\s*(#.*)?$");
  private static final Pattern KEY_LINE = Pattern.compile("^\\s*([A-Za-z0-9_-]+)\\s*=\\s*(.*)$");
  private static final Pattern SETTING_KEY =
      Pattern.compile("^([A-Za-z0-9_-]+(?:\\.[A-Za-z0-9_-]+)*)\\.([A-Za-z0-9_-]+)$");
  private static final Pattern WHOLE_NUMBER = Pattern.compile("^[+-]?[0-9]+$");

  private final List<String> lines;

  private ProjectFile(List<String> lines) {
    this.lines = lines;
  }

  static ProjectFile read(Path file) throws IOException {
    return new ProjectFile(new ArrayList<>(Files.readAllLines(file, StandardCharsets.UTF_8)));
  }

  /** A project file of settings by their keys ("output.console" = "true"). */
  static ProjectFile fromSettings(Map<String, String> settings) {
    Map<String, List<String>> tables = new TreeMap<>();
    for (Map.Entry<String, String> setting : settings.entrySet()) {
      String key = setting.getKey();
      Matcher m = SETTING_KEY.matcher(key == null ? "" : key);
      if (!m.matches()) {
        throw new IllegalArgumentException(
            "<settings>: " + key + ": not a project file key; write TABLE.KEY, such as"
                + " output.console");
      }
      String value = value(setting.getValue() == null ? "" : setting.getValue().trim());
      // A value written as it is stays on its line: it cannot add keys of its own.
      if (value.indexOf('\n') >= 0 || value.indexOf('\r') >= 0) {
        throw new IllegalArgumentException(
            "<settings>: " + key + ": an array or quoted text must be on one line");
      }
      tables.computeIfAbsent(m.group(1), t -> new ArrayList<>()).add(m.group(2) + " = " + value);
    }
    List<String> lines = new ArrayList<>();
    for (Map.Entry<String, List<String>> table : tables.entrySet()) {
      lines.add("[" + table.getKey() + "]");
      lines.addAll(table.getValue());
    }
    return new ProjectFile(lines);
  }

  /** A setting's value as TOML: booleans, whole numbers, arrays and quoted texts as they are. */
  static String value(String value) {
    if (value.equals("true") || value.equals("false") || WHOLE_NUMBER.matcher(value).matches()
        || value.startsWith("[") || value.startsWith("\"")) {
      return value;
    }
    return text(value);
  }

  /** A TOML basic string holding the text exactly. */
  static String text(String text) {
    StringBuilder out = new StringBuilder("\"");
    for (int i = 0; i < text.length(); i++) {
      char c = text.charAt(i);
      switch (c) {
        case '"':
          out.append("\\\"");
          break;
        case '\\':
          out.append("\\\\");
          break;
        default:
          if (c < 0x20 || c == 0x7f) {
            out.append(String.format("\\u%04X", (int) c));
          } else {
            out.append(c);
          }
      }
    }
    return out.append('"').toString();
  }

  List<String> lines() {
    return lines;
  }

  /** Sets a key, replacing the line that gives it. */
  void set(String table, String key, String tomlValue) {
    int line = find(table, key);
    if (line >= 0) {
      lines.set(line, key + " = " + tomlValue);
    } else {
      add(table, key, tomlValue);
    }
  }

  /** Sets a key that the file does not give. */
  void setDefault(String table, String key, String tomlValue) {
    if (find(table, key) < 0) add(table, key, tomlValue);
  }

  /** The key's TOML value as written, or null. */
  String get(String table, String key) {
    int line = find(table, key);
    if (line < 0) return null;
    Matcher m = KEY_LINE.matcher(lines.get(line));
    m.matches();
    return m.group(2).replaceFirst("\\s+#[^\"]*$", "").trim();
  }

  boolean isTrue(String table, String key) {
    return "true".equals(get(table, key));
  }

  /** A simple TOML string value's text ("..." with \" and \\ only), or null. */
  String getText(String table, String key) {
    String value = get(table, key);
    if (value == null || value.length() < 2) return null;
    if (value.startsWith("'") && value.endsWith("'")) return value.substring(1, value.length() - 1);
    if (!value.startsWith("\"") || !value.endsWith("\"")) return null;
    return value.substring(1, value.length() - 1).replace("\\\"", "\"").replace("\\\\", "\\");
  }

  /** The folder the launchers are written to. */
  Path outputDir(Path base) {
    String dir = getText("output", "dir");
    return dir == null ? base : base.resolve(dir);
  }

  private int find(String table, String key) {
    String current = "";
    for (int i = 0; i < lines.size(); i++) {
      String line = lines.get(i);
      Matcher header = HEADER.matcher(line);
      if (header.matches()) {
        current = header.group(1);
        continue;
      }
      if (!current.equals(table)) continue;
      Matcher m = KEY_LINE.matcher(line);
      if (m.matches() && m.group(1).equals(key)) return i;
    }
    return -1;
  }

  private void add(String table, String key, String tomlValue) {
    for (int i = 0; i < lines.size(); i++) {
      Matcher header = HEADER.matcher(lines.get(i));
      if (header.matches() && header.group(1).equals(table)) {
        lines.add(i + 1, key + " = " + tomlValue);
        return;
      }
    }
    lines.add("[" + table + "]");
    lines.add(key + " = " + tomlValue);
  }
}
