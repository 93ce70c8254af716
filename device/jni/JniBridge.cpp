// The Java bridge of a phone build, over JNI. It is compiled only where the
// JNI header is on the include path (the Android build); a desktop build has
// no Java runtime and installs no bridge.
//
// The runtime calls JNI_OnLoad when it loads the game's library. That call
// comes from the app's own code, so the class loader it sees is the app's;
// it is kept, because a thread the runtime did not start (the engine's main
// thread) would otherwise find only the system's classes, and neither the
// plug-in nor the player class.
//
// Queued calls run through io.skydart.device.PluginCall (PluginCall.java
// beside this file, packaged with the app): a Runnable that holds the
// target, the method name and its own Java copies of the string arguments,
// and makes the call on the UI thread. Nothing native is shared with that
// thread.

#if __has_include(<jni.h>)

#include <jni.h>

#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "device/JavaBridge.h"

namespace device {
namespace {

constexpr const char* PlayerClass = "io.skydart.app.SkyDartActivity";
constexpr const char* PluginCallClass = "io/skydart/device/PluginCall";

JavaVM* javaVm = nullptr;
jobject appClassLoader = nullptr;  // global reference

JNIEnv* Env() {
  JNIEnv* env = nullptr;
  if (javaVm->GetEnv(reinterpret_cast<void**>(&env), JNI_VERSION_1_6) == JNI_OK) return env;
#ifdef __ANDROID__
  if (javaVm->AttachCurrentThread(&env, nullptr) != JNI_OK) throw JavaError("cannot attach the thread to Java");
#else
  if (javaVm->AttachCurrentThread(reinterpret_cast<void**>(&env), nullptr) != JNI_OK)
    throw JavaError("cannot attach the thread to Java");
#endif
  return env;
}

// A local reference released when it goes out of scope.
template <class T>
class Local {
 public:
  Local(JNIEnv* e, T r) : env(e), ref(r) {}
  ~Local() {
    if (ref) env->DeleteLocalRef(ref);
  }
  Local(const Local&) = delete;
  Local& operator=(const Local&) = delete;
  T get() const { return ref; }
  explicit operator bool() const { return ref != nullptr; }

 private:
  JNIEnv* env;
  T ref;
};

// The game's text is standard UTF-8; Java strings are UTF-16. NewStringUTF
// would want Java's own modified UTF-8 (no four-byte forms, no raw NUL) and
// garble or cut short anything else, so the text is converted here: a
// character above U+FFFF becomes its surrogate pair, a NUL stays a NUL, and
// bytes that are not UTF-8 each become U+FFFD.
std::u16string Utf16(const std::string& text) {
  std::u16string out;
  out.reserve(text.size());
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  for (std::size_t i = 0; i < text.size();) {
    const unsigned char lead = byte(i);
    std::size_t length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 0;
    char32_t code = length == 1 ? lead : length == 2 ? lead & 0x1F : length == 3 ? lead & 0x0F : lead & 0x07;
    bool valid = length != 0 && i + length <= text.size();
    for (std::size_t k = 1; valid && k < length; ++k) {
      valid = (byte(i + k) & 0xC0) == 0x80;
      code = (code << 6) | (byte(i + k) & 0x3F);
    }
    // Overlong forms, surrogates and values past U+10FFFF are not UTF-8.
    constexpr char32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
    if (valid && (code < least[length] || (code >= 0xD800 && code <= 0xDFFF) || code > 0x10FFFF)) valid = false;
    if (!valid) {
      out.push_back(u'\uFFFD');
      ++i;
      continue;
    }
    if (code > 0xFFFF) {
      code -= 0x10000;
      out.push_back(static_cast<char16_t>(0xD800 + (code >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 + (code & 0x3FF)));
    } else {
      out.push_back(static_cast<char16_t>(code));
    }
    i += length;
  }
  return out;
}

// A Java string back as standard UTF-8, for the same reason: GetStringUTFChars
// would hand over Java's modified form. An unpaired surrogate becomes U+FFFD.
std::string Utf8(JNIEnv* env, jstring string) {
  const jsize length = env->GetStringLength(string);
  std::u16string units(static_cast<std::size_t>(length), u'\0');
  env->GetStringRegion(string, 0, length, reinterpret_cast<jchar*>(units.data()));
  std::string out;
  out.reserve(units.size());
  for (std::size_t i = 0; i < units.size(); ++i) {
    char32_t code = units[i];
    if (code >= 0xD800 && code <= 0xDBFF && i + 1 < units.size() && units[i + 1] >= 0xDC00 && units[i + 1] <= 0xDFFF)
      code = 0x10000 + ((code - 0xD800) << 10) + (units[++i] - 0xDC00);
    else if (code >= 0xD800 && code <= 0xDFFF)
      code = 0xFFFD;
    if (code < 0x80) {
      out += static_cast<char>(code);
    } else if (code < 0x800) {
      out += static_cast<char>(0xC0 | (code >> 6));
      out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
      out += static_cast<char>(0xE0 | (code >> 12));
      out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (code >> 18));
      out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (code & 0x3F));
    }
  }
  return out;
}

// Turns a pending Java exception into a JavaError with its text.
void Check(JNIEnv* env, const std::string& what) {
  if (!env->ExceptionCheck()) return;
  Local<jthrowable> error(env, env->ExceptionOccurred());
  env->ExceptionClear();
  std::string text = what;
  Local<jclass> objectClass(env, env->FindClass("java/lang/Object"));
  jmethodID toString = objectClass ? env->GetMethodID(objectClass.get(), "toString", "()Ljava/lang/String;") : nullptr;
  if (toString) {
    Local<jstring> message(env, static_cast<jstring>(env->CallObjectMethod(error.get(), toString)));
    if (!env->ExceptionCheck() && message) text += ": " + Utf8(env, message.get());
    env->ExceptionClear();
  }
  throw JavaError(text);
}

JavaRef Global(JNIEnv* env, jobject local) {
  if (!local) return nullptr;
  jobject global = env->NewGlobalRef(local);
  env->DeleteLocalRef(local);
  return JavaRef(global, [](void* ref) {
    if (javaVm && ref) Env()->DeleteGlobalRef(static_cast<jobject>(ref));
  });
}

jobject Raw(const JavaRef& ref) { return static_cast<jobject>(ref.get()); }

Local<jstring> NewString(JNIEnv* env, const std::string& text) {
  const std::u16string units = Utf16(text);
  if (units.size() > static_cast<std::size_t>(std::numeric_limits<jsize>::max()))
    throw JavaError("a text of " + std::to_string(text.size()) + " bytes is too long for Java");
  jstring s = env->NewString(reinterpret_cast<const jchar*>(units.data()), static_cast<jsize>(units.size()));
  Check(env, "cannot make a Java string");
  return Local<jstring>(env, s);
}

std::string Slashed(std::string name) {
  for (char& c : name)
    if (c == '.') c = '/';
  return name;
}

std::string Dotted(std::string name) {
  for (char& c : name)
    if (c == '/') c = '.';
  return name;
}

jclass LoadClass(JNIEnv* env, const std::string& className) {
  if (appClassLoader) {
    Local<jclass> loaderClass(env, env->GetObjectClass(appClassLoader));
    jmethodID loadClass = env->GetMethodID(loaderClass.get(), "loadClass", "(Ljava/lang/String;)Ljava/lang/Class;");
    Check(env, "no ClassLoader.loadClass");
    Local<jstring> name = NewString(env, Dotted(className));
    auto found = static_cast<jclass>(env->CallObjectMethod(appClassLoader, loadClass, name.get()));
    Check(env, "no class " + className);
    return found;
  }
  jclass found = env->FindClass(Slashed(className).c_str());
  Check(env, "no class " + className);
  return found;
}

// A public method of the object's class, found by name and arity (the
// parameter types are the plug-in's business), whose single parameter, if
// any, accepts `argument`.
jmethodID FindMethod(JNIEnv* env, jclass javaClass, const std::string& name, int arity, jobject argument) {
  Local<jclass> classClass(env, env->FindClass("java/lang/Class"));
  Local<jclass> methodClass(env, env->FindClass("java/lang/reflect/Method"));
  jmethodID getMethods = env->GetMethodID(classClass.get(), "getMethods", "()[Ljava/lang/reflect/Method;");
  jmethodID isInstance = env->GetMethodID(classClass.get(), "isInstance", "(Ljava/lang/Object;)Z");
  jmethodID getName = env->GetMethodID(methodClass.get(), "getName", "()Ljava/lang/String;");
  jmethodID getParameterTypes = env->GetMethodID(methodClass.get(), "getParameterTypes", "()[Ljava/lang/Class;");
  Check(env, "no reflection");
  Local<jobjectArray> methods(env, static_cast<jobjectArray>(env->CallObjectMethod(javaClass, getMethods)));
  Check(env, "cannot list the methods for " + name);
  jsize count = env->GetArrayLength(methods.get());
  for (jsize i = 0; i < count; ++i) {
    Local<jobject> method(env, env->GetObjectArrayElement(methods.get(), i));
    Local<jstring> methodName(env, static_cast<jstring>(env->CallObjectMethod(method.get(), getName)));
    Check(env, "cannot read a method name");
    if (Utf8(env, methodName.get()) != name) continue;
    Local<jobjectArray> types(env, static_cast<jobjectArray>(env->CallObjectMethod(method.get(), getParameterTypes)));
    Check(env, "cannot read the parameters of " + name);
    if (env->GetArrayLength(types.get()) != arity) continue;
    if (arity == 1) {
      Local<jobject> type(env, env->GetObjectArrayElement(types.get(), 0));
      bool accepts = env->CallBooleanMethod(type.get(), isInstance, argument);
      Check(env, "cannot test the parameter of " + name);
      if (!accepts) continue;
    }
    jmethodID id = env->FromReflectedMethod(method.get());
    Check(env, "cannot use method " + name);
    return id;
  }
  throw JavaError("no method " + name + " taking " + std::to_string(arity) + " argument(s)");
}

class JniBridge final : public JavaBridge {
 public:
  std::string PlayerClassName() const override { return PlayerClass; }

  JavaRef FindClass(const std::string& className) override {
    JNIEnv* env = Env();
    return Global(env, LoadClass(env, className));
  }

  JavaRef GetStaticObjectField(const JavaRef& javaClass, const std::string& field) override {
    JNIEnv* env = Env();
    auto cls = static_cast<jclass>(Raw(javaClass));
    // Through reflection, so the field's declared type does not matter.
    Local<jclass> classClass(env, env->FindClass("java/lang/Class"));
    jmethodID getField = env->GetMethodID(classClass.get(), "getField", "(Ljava/lang/String;)Ljava/lang/reflect/Field;");
    Check(env, "no reflection");
    Local<jstring> name = NewString(env, field);
    Local<jobject> reflected(env, env->CallObjectMethod(cls, getField, name.get()));
    Check(env, "no static field " + field);
    jfieldID id = env->FromReflectedField(reflected.get());
    Check(env, "cannot use field " + field);
    jobject value = env->GetStaticObjectField(cls, id);
    Check(env, "cannot read field " + field);
    return Global(env, value);
  }

  JavaRef NewObject(const std::string& className) override {
    JNIEnv* env = Env();
    Local<jclass> cls(env, LoadClass(env, className));
    jmethodID constructor = env->GetMethodID(cls.get(), "<init>", "()V");
    Check(env, className + " has no constructor without arguments");
    jobject object = env->NewObject(cls.get(), constructor);
    Check(env, "cannot make a " + className);
    return Global(env, object);
  }

  JavaRef CallStaticObjectMethod(const JavaRef& object, const std::string& method) override {
    JNIEnv* env = Env();
    Local<jclass> cls(env, env->GetObjectClass(Raw(object)));
    jmethodID id = FindMethod(env, cls.get(), method, 0, nullptr);
    jobject result = env->CallStaticObjectMethod(cls.get(), id);
    Check(env, method + " failed");
    return Global(env, result);
  }

  void CallVoidMethod(const JavaRef& object, const std::string& method, const JavaRef& argument) override {
    JNIEnv* env = Env();
    Local<jclass> cls(env, env->GetObjectClass(Raw(object)));
    jmethodID id = FindMethod(env, cls.get(), method, 1, Raw(argument));
    env->CallVoidMethod(Raw(object), id, Raw(argument));
    Check(env, method + " failed");
  }

  void RunOnUiThread(const JavaRef& activity, const JavaRef& target, const std::string& method,
                     std::vector<std::string> arguments) override {
    JNIEnv* env = Env();
    Local<jclass> stringClass(env, env->FindClass("java/lang/String"));
    Check(env, "no String class");
    Local<jobjectArray> javaArguments(
        env, env->NewObjectArray(static_cast<jsize>(arguments.size()), stringClass.get(), nullptr));
    Check(env, "cannot make the argument list");
    for (std::size_t i = 0; i < arguments.size(); ++i) {
      Local<jstring> argument = NewString(env, arguments[i]);
      env->SetObjectArrayElement(javaArguments.get(), static_cast<jsize>(i), argument.get());
      Check(env, "cannot fill the argument list");
    }
    Local<jclass> callClass(env, LoadClass(env, PluginCallClass));
    jmethodID constructor =
        env->GetMethodID(callClass.get(), "<init>", "(Ljava/lang/Object;Ljava/lang/String;[Ljava/lang/String;)V");
    Check(env, "PluginCall has no constructor");
    Local<jstring> methodName = NewString(env, method);
    Local<jobject> runnable(env, env->NewObject(callClass.get(), constructor, Raw(target), methodName.get(),
                                                javaArguments.get()));
    Check(env, "cannot make the call to " + method);
    Local<jclass> activityClass(env, env->GetObjectClass(Raw(activity)));
    jmethodID runOnUiThread = env->GetMethodID(activityClass.get(), "runOnUiThread", "(Ljava/lang/Runnable;)V");
    Check(env, "the activity has no runOnUiThread");
    env->CallVoidMethod(Raw(activity), runOnUiThread, runnable.get());
    Check(env, "runOnUiThread failed");
  }
};

// Keeps the runtime and the app's class loader (may be null), and installs
// the bridge.
void InstallJniBridge(JavaVM* vm, jobject classLoader) {
  javaVm = vm;
  if (classLoader) appClassLoader = Env()->NewGlobalRef(classLoader);
  JavaBridge::Install(std::make_unique<JniBridge>());
}

}  // namespace
}  // namespace device

namespace {

// The class loader of the app: the one that loaded the queued-call helper,
// else the loading thread's context loader (the app's, since the app's own
// code is loading the library).
jobject AppClassLoader(JNIEnv* env) {
  jobject loader = nullptr;
  if (jclass helper = env->FindClass(device::PluginCallClass)) {
    jclass classClass = env->FindClass("java/lang/Class");
    jmethodID getClassLoader = env->GetMethodID(classClass, "getClassLoader", "()Ljava/lang/ClassLoader;");
    loader = env->CallObjectMethod(helper, getClassLoader);
    env->DeleteLocalRef(classClass);
    env->DeleteLocalRef(helper);
  }
  env->ExceptionClear();
  if (loader) return loader;
  jclass threadClass = env->FindClass("java/lang/Thread");
  jmethodID currentThread = env->GetStaticMethodID(threadClass, "currentThread", "()Ljava/lang/Thread;");
  jmethodID getContextClassLoader = env->GetMethodID(threadClass, "getContextClassLoader", "()Ljava/lang/ClassLoader;");
  jobject thread = env->CallStaticObjectMethod(threadClass, currentThread);
  if (thread) loader = env->CallObjectMethod(thread, getContextClassLoader);
  env->ExceptionClear();
  if (thread) env->DeleteLocalRef(thread);
  env->DeleteLocalRef(threadClass);
  return loader;
}

}  // namespace

extern "C" JNIEXPORT jint JNI_OnLoad(JavaVM* vm, void*) {
  JNIEnv* env = nullptr;
  if (vm->GetEnv(reinterpret_cast<void**>(&env), JNI_VERSION_1_6) != JNI_OK) return JNI_ERR;
  jobject loader = AppClassLoader(env);
  device::InstallJniBridge(vm, loader);
  if (loader) env->DeleteLocalRef(loader);
  return JNI_VERSION_1_6;
}

#endif  // __has_include(<jni.h>)
