package com.kinthware.androidplugin;

import java.util.ArrayList;
import java.util.List;

/**
 * The plug-in as the game expects it, keeping a journal instead of showing
 * anything: each call with its arguments and the thread it ran on. Every
 * object ever made is kept too, so a test can tell the shared instance from
 * the temporary one the game makes to reach "instance".
 */
public class AndroidPlugin {
  private static final List<AndroidPlugin> created = new ArrayList<>();
  private static final List<String> journal = new ArrayList<>();
  private static AndroidPlugin shared;

  private Object context;

  public AndroidPlugin() {
    synchronized (AndroidPlugin.class) {
      created.add(this);
    }
  }

  public static synchronized AndroidPlugin instance() {
    if (shared == null) shared = new AndroidPlugin();
    return shared;
  }

  public void setContext(Object context) {
    this.context = context;
    record("setContext(" + context + ")");
  }

  public void showToast(String msg) {
    record("showToast(" + msg + ")");
  }

  public void share(String subject, String text) {
    record("share(subject=" + subject + ", text=" + text + ")");
  }

  public Object context() {
    return context;
  }

  public static synchronized Object[] created() {
    return created.toArray();
  }

  /** The journal so far, emptied. */
  public static synchronized String[] takeJournal() {
    String[] lines = journal.toArray(new String[0]);
    journal.clear();
    return lines;
  }

  private void record(String call) {
    synchronized (AndroidPlugin.class) {
      String who = this == shared ? "" : " [not the shared instance]";
      journal.add(call + " on " + Thread.currentThread().getName() + who);
    }
  }
}
