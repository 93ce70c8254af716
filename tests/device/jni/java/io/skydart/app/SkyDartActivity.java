package io.skydart.app;

import io.skydart.testing.UiThreadActivity;

/**
 * Stands in for the host runtime's player class: all the game reads of it is
 * the running activity in its static field.
 */
public final class SkyDartActivity {
  public static UiThreadActivity currentActivity = new UiThreadActivity();

  private SkyDartActivity() {}
}
