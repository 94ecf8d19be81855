package sample;

/** The sample application the Maven plugin wraps in a launcher. */
public final class App {
  private App() {}

  public static void main(String[] args) {
    System.out.println("Hello from the Maven sample, Java " + System.getProperty("java.version")
        + ", mode " + System.getProperty("sample.mode"));
    for (String arg : args) {
      System.out.println("argument: " + arg);
    }
  }
}
