#pragma once
// The seam between the game and a Java runtime. On a phone the JNI side
// (device/jni/JniBridge.cpp) installs itself when the runtime loads the
// game's library; a desktop build has no Java at all and no bridge, which is
// the normal case there. Tests install a fake.
//
// Everything here is called on the engine's main thread, except that a
// queued call runs later on the phone's UI thread.

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace device {

// A Java object or class held by the bridge. The Java reference is released
// when the last copy of its handle goes.
using JavaRef = std::shared_ptr<void>;

// Java raised an exception (no such class, method or field, or the call
// itself threw); the message is the exception's text.
class JavaError final : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class JavaBridge {
 public:
  virtual ~JavaBridge() = default;

  // The host runtime's player class, whose static field "currentActivity"
  // holds the running activity.
  virtual std::string PlayerClassName() const = 0;

  // Class names are fully qualified with dots ("java.lang.String"). Each
  // operation throws JavaError when Java fails it.
  virtual JavaRef FindClass(const std::string& className) = 0;
  virtual JavaRef GetStaticObjectField(const JavaRef& javaClass, const std::string& field) = 0;
  // A new object of the class, made with its no-argument constructor.
  virtual JavaRef NewObject(const std::string& className) = 0;
  // A static method of the object's class, without arguments, returning an object.
  virtual JavaRef CallStaticObjectMethod(const JavaRef& object, const std::string& method) = 0;
  // An instance method taking one object and returning nothing.
  virtual void CallVoidMethod(const JavaRef& object, const std::string& method, const JavaRef& argument) = 0;
  // Queues target.method(arguments...) (string arguments, no result) on the
  // UI thread through activity.runOnUiThread, one runnable per call, run in
  // the order queued. The runnable holds its own copies of the strings.
  virtual void RunOnUiThread(const JavaRef& activity, const JavaRef& target, const std::string& method,
                             std::vector<std::string> arguments) = 0;

  // The bridge of this platform, or null.
  static JavaBridge* Get();
  // Replaces the bridge; null removes it.
  static void Install(std::unique_ptr<JavaBridge> bridge);
};

}  // namespace device
