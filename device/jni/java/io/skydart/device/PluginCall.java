package io.skydart.device;

import java.lang.reflect.Method;
import java.util.Arrays;

/**
 * One call queued by the game for the UI thread: target.method(arguments...)
 * with string arguments. It holds its own copies of the arguments, so the
 * game's thread and the UI thread share nothing.
 */
public final class PluginCall implements Runnable {
  private final Object target;
  private final String method;
  private final String[] arguments;

  public PluginCall(Object target, String method, String[] arguments) {
    this.target = target;
    this.method = method;
    this.arguments = arguments.clone();
  }

  @Override
  public void run() {
    Class<?>[] types = new Class<?>[arguments.length];
    Arrays.fill(types, String.class);
    try {
      Method m = target.getClass().getMethod(method, types);
      m.invoke(target, (Object[]) arguments);
    } catch (ReflectiveOperationException e) {
      // The game does not learn the outcome of a call; the log does.
      System.err.println("PluginCall " + method + " failed: " + e);
    }
  }
}
