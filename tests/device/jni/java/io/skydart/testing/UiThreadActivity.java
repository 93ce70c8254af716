package io.skydart.testing;

import java.util.concurrent.CountDownLatch;
import java.util.concurrent.LinkedBlockingQueue;
import java.util.concurrent.TimeUnit;
import java.util.concurrent.atomic.AtomicInteger;

/**
 * An activity whose runOnUiThread queues onto a thread of its own, named
 * "ui", which runs the runnables one by one in the order queued, as a phone's
 * UI thread does. The queue can be held, so a test sees that a call really
 * waits for that thread instead of running inside the game's call.
 */
public final class UiThreadActivity {
  public static final String UI_THREAD = "ui";

  private final LinkedBlockingQueue<Runnable> queue = new LinkedBlockingQueue<>();
  private final AtomicInteger queued = new AtomicInteger();
  private volatile String failure = "";
  private boolean held;

  public UiThreadActivity() {
    Thread ui = new Thread(this::loop, UI_THREAD);
    ui.setDaemon(true);
    ui.start();
  }

  public void runOnUiThread(Runnable action) {
    queued.incrementAndGet();
    queue.add(action);
  }

  /** How many runnables the game has queued so far. */
  public int queued() {
    return queued.get();
  }

  /** The first error a queued runnable threw, or "". */
  public String failure() {
    return failure;
  }

  public synchronized void hold() {
    held = true;
  }

  public synchronized void release() {
    held = false;
    notifyAll();
  }

  /** Waits until everything queued before this call has run; false on time-out. */
  public boolean awaitIdle(long millis) throws InterruptedException {
    CountDownLatch done = new CountDownLatch(1);
    queue.add(done::countDown);
    return done.await(millis, TimeUnit.MILLISECONDS);
  }

  private synchronized void waitWhileHeld() throws InterruptedException {
    while (held) wait();
  }

  private void loop() {
    try {
      while (true) {
        Runnable next = queue.take();
        waitWhileHeld();
        try {
          next.run();
        } catch (RuntimeException e) {
          if (failure.isEmpty()) failure = e.toString();
        }
      }
    } catch (InterruptedException e) {
      Thread.currentThread().interrupt();
    }
  }

  @Override
  public String toString() {
    return "activity";
  }
}
