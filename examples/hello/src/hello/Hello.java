package hello;

/** The sample application the demo wraps in a launcher. */
public final class Hello {
  private Hello() {}

  public static void main(String[] args) {
    System.out.println("Hello from Korvane Ostrel, Java " + System.getProperty("java.version"));
    for (String arg : args) {
      System.out.println("argument: " + arg);
    }
  }
}
