// The phone bridge through JNI against a real Java VM: the game's own bridge,
// installed by its JNI_OnLoad, drives Java doubles of the plug-in, the player
// class and an activity whose UI thread is a thread of its own.
//
// A process can make one VM, so the VM is made by the first test that needs
// it and kept. The plug-in's class folder is on the class path from the
// start but empty: the first test sees start-up fail without the plug-in,
// the later ones copy the class in (a class loader looks for a class again
// each time one is asked for). Run on their own (as CTest does) or together
// in this order, every test finds the world it expects.
//
// The VM runs with -Xcheck:jni, and every test fails on a warning it prints,
// so a misuse of JNI in the bridge (a call with an exception pending, a
// leaked local reference) shows up here even when the outcome looks right.
// Which Java objects the bridge still holds is read from the VM itself: the
// JNI global references among the heap's roots, through JVMTI.

#include <jni.h>
#include <jvmti.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "device/AndroidPluginManagr.h"
#include "device/JavaBridge.h"
#include "engine/Log.h"
#include "engine/World.h"

#ifdef __SANITIZE_ADDRESS__
// The VM handles SIGSEGV itself (implicit null checks, stack banging), so
// AddressSanitizer must leave that signal to it. The VM also keeps its own
// allocations (compiled code, method ids) until the process ends; only
// leaks of ours count.
extern "C" const char* __asan_default_options() { return "handle_segv=0:allow_user_segv_handler=1"; }
extern "C" const char* __lsan_default_suppressions() { return "leak:libjvm.so\n"; }
#endif

namespace {

using device::AndroidPluginManagr;

constexpr const char* PluginClass = "com/kinthware/androidplugin/AndroidPlugin";

// Everything the VM prints goes through here, so warnings can fail a test.
std::mutex outputLock;
std::string vmOutput;

jint JNICALL CaptureVmOutput(FILE*, const char* format, va_list args) {
  char line[2048];
  const int length = std::vsnprintf(line, sizeof line, format, args);
  std::lock_guard<std::mutex> lock(outputLock);
  vmOutput += line;
  return length;
}

std::string VmOutput() {
  std::lock_guard<std::mutex> lock(outputLock);
  return vmOutput;
}

struct Vm {
  JavaVM* vm = nullptr;
  JNIEnv* env = nullptr;
  jvmtiEnv* jvmti = nullptr;
  std::filesystem::path pluginFolder;  // on the class path, empty until InstallPlugin
  bool pluginInstalled = false;
  std::string failure;  // why the VM could not be made, if it could not

  ~Vm() {
    std::error_code ignored;
    if (!pluginFolder.empty()) std::filesystem::remove_all(pluginFolder, ignored);
  }
};

void MakeVm(Vm& made) {
  std::string folder = (std::filesystem::temp_directory_path() / "skydart-jni-XXXXXX").string();
  if (!mkdtemp(folder.data())) {
    made.failure = "cannot make a temporary class folder";
    return;
  }
  made.pluginFolder = folder;

  std::string classPath = std::string("-Djava.class.path=") + SKYDART_JNI_CLASSES + ":" + folder;
  std::vector<std::string> texts = {classPath, "-Xcheck:jni", "-Xrs", "-Xmx64m", "-XX:+UseSerialGC"};
  std::vector<JavaVMOption> options;
  for (std::string& text : texts) options.push_back({text.data(), nullptr});
  options.push_back({const_cast<char*>("vfprintf"), reinterpret_cast<void*>(&CaptureVmOutput)});
  JavaVMInitArgs args{};
  args.version = JNI_VERSION_1_8;
  args.nOptions = static_cast<jint>(options.size());
  args.options = options.data();
  args.ignoreUnrecognized = JNI_FALSE;
  if (JNI_CreateJavaVM(&made.vm, reinterpret_cast<void**>(&made.env), &args) != JNI_OK) {
    made.failure = "JNI_CreateJavaVM failed: " + VmOutput();
    return;
  }

  if (made.vm->GetEnv(reinterpret_cast<void**>(&made.jvmti), JVMTI_VERSION_1_2) != JNI_OK) {
    made.failure = "the VM offers no JVMTI";
    return;
  }
  jvmtiCapabilities wanted{};
  wanted.can_tag_objects = 1;
  if (made.jvmti->AddCapabilities(&wanted) != JVMTI_ERROR_NONE) {
    made.failure = "the VM cannot tag objects";
    return;
  }

  // As the phone's runtime does when it loads the game's library.
  if (JNI_OnLoad(made.vm, nullptr) != JNI_VERSION_1_6) made.failure = "JNI_OnLoad refused the VM";
  else if (!device::JavaBridge::Get()) made.failure = "JNI_OnLoad installed no bridge";
}

Vm& TheVm() {
  static Vm vm;
  static std::once_flag once;
  std::call_once(once, [] { MakeVm(vm); });
  return vm;
}

// Makes the plug-in class findable from now on.
void InstallPlugin() {
  Vm& vm = TheVm();
  if (vm.pluginInstalled) return;
  std::filesystem::copy(SKYDART_JNI_PLUGIN_CLASSES, vm.pluginFolder, std::filesystem::copy_options::recursive);
  vm.pluginInstalled = true;
}

class JniBridgeVm : public ::testing::Test {
 protected:
  void SetUp() override {
    Vm& vm = TheVm();
    ASSERT_TRUE(vm.failure.empty()) << "the JDK is there but its VM would not serve: " << vm.failure;
    env = vm.env;
    jvmti = vm.jvmti;
    ASSERT_EQ(env->PushLocalFrame(64), JNI_OK);
    outputBefore = VmOutput().size();
    world.MakeCurrent();
    engine::Log::SetEnabled(true);
    engine::Log::SetEcho(false);
    engine::Log::TakeLines();
  }

  void TearDown() override {
    if (!env) return;
    env->PopLocalFrame(nullptr);
    const std::string printed = VmOutput().substr(outputBefore);
    EXPECT_EQ(printed.find("WARNING"), std::string::npos) << "the VM warned:\n" << printed;
  }

  AndroidPluginManagr& Start() {
    auto& manager = world.CreateObject("AndroidPlugin").AddComponent<AndroidPluginManagr>();
    world.Frame(0.02f);  // the start-up handler
    return manager;
  }

  // A Java exception from the test's own calls fails the test with its text.
  void NoException(const char* what) {
    if (!env->ExceptionCheck()) return;
    env->ExceptionDescribe();
    env->ExceptionClear();
    ADD_FAILURE() << what << " threw in Java";
  }

  jclass Class(const char* name) {
    jclass found = env->FindClass(name);
    NoException(name);
    return found;
  }

  jobject Activity() {
    jclass player = Class("io/skydart/app/SkyDartActivity");
    jfieldID field = env->GetStaticFieldID(player, "currentActivity", "Lio/skydart/testing/UiThreadActivity;");
    NoException("currentActivity");
    return env->GetStaticObjectField(player, field);
  }

  jobject CallObject(jobject object, const char* method, const char* signature) {
    jmethodID id = env->GetMethodID(env->GetObjectClass(object), method, signature);
    NoException(method);
    jobject result = env->CallObjectMethod(object, id);
    NoException(method);
    return result;
  }

  jobject CallStaticObject(jclass javaClass, const char* method, const char* signature) {
    jmethodID id = env->GetStaticMethodID(javaClass, method, signature);
    NoException(method);
    jobject result = env->CallStaticObjectMethod(javaClass, id);
    NoException(method);
    return result;
  }

  void CallActivity(const char* method) {
    jobject activity = Activity();
    jmethodID id = env->GetMethodID(env->GetObjectClass(activity), method, "()V");
    NoException(method);
    env->CallVoidMethod(activity, id);
    NoException(method);
  }

  int QueuedOnUiThread() {
    jobject activity = Activity();
    jmethodID id = env->GetMethodID(env->GetObjectClass(activity), "queued", "()I");
    NoException("queued");
    const jint count = env->CallIntMethod(activity, id);
    NoException("queued");
    return count;
  }

  bool AwaitUiThread() {
    jobject activity = Activity();
    jmethodID id = env->GetMethodID(env->GetObjectClass(activity), "awaitIdle", "(J)Z");
    NoException("awaitIdle");
    const jboolean idle = env->CallBooleanMethod(activity, id, static_cast<jlong>(10000));
    NoException("awaitIdle");
    return idle;
  }

  std::string Text(jobject string) {
    if (!string) return "null";
    const char* chars = env->GetStringUTFChars(static_cast<jstring>(string), nullptr);
    std::string text = chars ? chars : "";
    if (chars) env->ReleaseStringUTFChars(static_cast<jstring>(string), chars);
    return text;
  }

  // A Java string as its UTF-16 code units, exactly as Java holds it.
  std::u16string Units(jobject string) {
    auto javaString = static_cast<jstring>(string);
    const jsize length = env->GetStringLength(javaString);
    std::u16string units(static_cast<std::size_t>(length), u'\0');
    env->GetStringRegion(javaString, 0, length, reinterpret_cast<jchar*>(units.data()));
    NoException("GetStringRegion");
    return units;
  }

  // The same journal as code units, for texts beyond ASCII.
  std::vector<std::u16string> TakeJournalUnits() {
    auto lines = static_cast<jobjectArray>(
        CallStaticObject(Class(PluginClass), "takeJournal", "()[Ljava/lang/String;"));
    std::vector<std::u16string> journal;
    for (jsize i = 0; lines && i < env->GetArrayLength(lines); ++i) {
      jobject line = env->GetObjectArrayElement(lines, i);
      journal.push_back(Units(line));
      env->DeleteLocalRef(line);
    }
    return journal;
  }

  // What reached the plug-in so far, each call with the thread it ran on.
  std::vector<std::string> TakeJournal() {
    auto lines = static_cast<jobjectArray>(
        CallStaticObject(Class(PluginClass), "takeJournal", "()[Ljava/lang/String;"));
    std::vector<std::string> journal;
    for (jsize i = 0; lines && i < env->GetArrayLength(lines); ++i) {
      jobject line = env->GetObjectArrayElement(lines, i);
      journal.push_back(Text(line));
      env->DeleteLocalRef(line);
    }
    return journal;
  }

  std::vector<jobject> PluginsMade() {
    auto made = static_cast<jobjectArray>(CallStaticObject(Class(PluginClass), "created", "()[Ljava/lang/Object;"));
    std::vector<jobject> objects;
    for (jsize i = 0; made && i < env->GetArrayLength(made); ++i) objects.push_back(env->GetObjectArrayElement(made, i));
    return objects;
  }

  bool Same(const device::JavaRef& ref, jobject object) {
    return env->IsSameObject(static_cast<jobject>(ref.get()), object);
  }

  // The names of the watched objects that JNI global references hold, once
  // per reference, sorted: the handles the bridge has kept.
  std::vector<std::string> HeldByGlobalRefs(const std::vector<std::pair<jobject, std::string>>& watched) {
    for (std::size_t i = 0; i < watched.size(); ++i)
      EXPECT_EQ(jvmti->SetTag(watched[i].first, static_cast<jlong>(i + 1)), JVMTI_ERROR_NONE);
    std::vector<jlong> tags;
    jvmtiHeapCallbacks callbacks{};
    // Every root is reported; none is followed further.
    callbacks.heap_reference_callback = [](jvmtiHeapReferenceKind kind, const jvmtiHeapReferenceInfo*, jlong, jlong,
                                           jlong, jlong* tag, jlong*, jint, void* found) -> jint {
      if (kind == JVMTI_HEAP_REFERENCE_JNI_GLOBAL && *tag != 0) static_cast<std::vector<jlong>*>(found)->push_back(*tag);
      return 0;
    };
    EXPECT_EQ(jvmti->FollowReferences(0, nullptr, nullptr, &callbacks, &tags), JVMTI_ERROR_NONE);
    for (const auto& object : watched) jvmti->SetTag(object.first, 0);
    std::vector<std::string> names;
    for (jlong tag : tags) names.push_back(watched[static_cast<std::size_t>(tag - 1)].second);
    std::sort(names.begin(), names.end());
    return names;
  }

  bool Logged(const std::vector<engine::LogLine>& lines, engine::LogLevel level, const std::string& text) {
    return std::any_of(lines.begin(), lines.end(), [&](const engine::LogLine& line) {
      return line.level == level && line.text.find(text) != std::string::npos;
    });
  }

  JNIEnv* env = nullptr;
  jvmtiEnv* jvmti = nullptr;
  std::size_t outputBefore = 0;
  engine::World world;
};

// First in this program: the plug-in is not on the class path yet.
TEST_F(JniBridgeVm, AMissingPluginClassLeavesTheManagerUnconnectedAndItsTemporariesReleased) {
  if (TheVm().pluginInstalled) GTEST_SKIP() << "the plug-in class was already installed by an earlier test";
  AndroidPluginManagr& manager = Start();

  EXPECT_FALSE(manager.IsConnected());
  const auto lines = engine::Log::TakeLines();
  EXPECT_TRUE(Logged(lines, engine::LogLevel::Error, "no class com.kinthware.androidplugin.AndroidPlugin"));
  EXPECT_TRUE(Logged(lines, engine::LogLevel::Error, "java.lang.ClassNotFoundException"));
  jobject activity = Activity();
  EXPECT_TRUE(Same(manager.activityContext, activity));
  EXPECT_EQ(HeldByGlobalRefs({{Class("io/skydart/app/SkyDartActivity"), "player class"}, {activity, "activity"}}),
            std::vector<std::string>{"activity"})
      << "the player class's handle is released; only the activity is kept";
  EXPECT_EQ(QueuedOnUiThread(), 0);
}

TEST_F(JniBridgeVm, StartUpConnectsToTheSharedInstanceOnceAndKeepsOnlyItAndTheActivity) {
  InstallPlugin();
  TakeJournal();
  const std::size_t madeBefore = PluginsMade().size();
  AndroidPluginManagr& manager = Start();
  ASSERT_TRUE(manager.IsConnected()) << "start-up failed";

  jobject activity = Activity();
  jobject shared = CallStaticObject(Class(PluginClass), "instance", "()Lcom/kinthware/androidplugin/AndroidPlugin;");
  EXPECT_TRUE(Same(manager.androidPlugin, shared));
  EXPECT_TRUE(Same(manager.activityContext, activity));
  EXPECT_TRUE(env->IsSameObject(CallObject(shared, "context", "()Ljava/lang/Object;"), activity));
  EXPECT_EQ(TakeJournal(), std::vector<std::string>{"setContext(activity) on main"});

  std::vector<jobject> made = PluginsMade();
  ASSERT_EQ(made.size(), madeBefore + 1 + (madeBefore == 0 ? 1 : 0))
      << "one temporary object per start-up, and the shared one the first time";
  jobject temporary = made.back();
  for (jobject object : made)
    if (!env->IsSameObject(object, shared)) temporary = object;
  ASSERT_FALSE(env->IsSameObject(temporary, shared));
  const std::vector<std::pair<jobject, std::string>> watched = {
      {Class("io/skydart/app/SkyDartActivity"), "player class"},
      {activity, "activity"},
      {shared, "plug-in"},
      {temporary, "temporary plug-in"}};
  const std::vector<std::string> kept = {"activity", "plug-in"};
  EXPECT_EQ(HeldByGlobalRefs(watched), kept);

  manager.OnStart();
  EXPECT_TRUE(manager.IsConnected());
  EXPECT_TRUE(TakeJournal().empty()) << "a second start-up calls nothing";
  EXPECT_EQ(PluginsMade().size(), made.size()) << "a second start-up makes nothing";
  EXPECT_EQ(HeldByGlobalRefs(watched), kept) << "a second start-up holds nothing more";
}

TEST_F(JniBridgeVm, CallsOfOneFrameRunLaterOnTheUiThreadInOrderWithTheirArguments) {
  InstallPlugin();
  AndroidPluginManagr& manager = Start();
  ASSERT_TRUE(manager.IsConnected()) << "start-up failed";
  TakeJournal();
  const int queuedBefore = QueuedOnUiThread();

  // Held, the UI thread runs nothing: whatever reaches the plug-in before
  // the release would have run inside the game's own call.
  CallActivity("hold");
  manager.ShowToast("Coins saved");
  manager.ShowToast("Second toast");
  manager.Share("a", "b");
  EXPECT_EQ(QueuedOnUiThread() - queuedBefore, 3) << "one runnable per call";
  EXPECT_TRUE(TakeJournal().empty()) << "nothing runs on the game's thread";
  CallActivity("release");
  ASSERT_TRUE(AwaitUiThread()) << "the UI thread did not get through its queue";

  EXPECT_EQ(TakeJournal(), (std::vector<std::string>{"showToast(Coins saved) on ui", "showToast(Second toast) on ui",
                                                     "share(subject=a, text=b) on ui"}));
  jobject failure = CallObject(Activity(), "failure", "()Ljava/lang/String;");
  EXPECT_EQ(Text(failure), "") << "a queued call threw on the UI thread";
}

// Text reaches Java as the player would read it: a character above U+FFFF
// as its surrogate pair, a NUL inside the text kept, a long text whole, and
// a byte that is not UTF-8 as the replacement character.
TEST_F(JniBridgeVm, TextReachesJavaWholeWhateverItHolds) {
  InstallPlugin();
  AndroidPluginManagr& manager = Start();
  ASSERT_TRUE(manager.IsConnected()) << "start-up failed";
  TakeJournal();

  std::string longText;
  std::u16string longUnits;
  for (int i = 0; i < 20000; ++i) {
    longText += i % 2 ? "\xC3\xA9" : "\xF0\x9F\x9A\x80";  // é and a rocket
    longUnits += i % 2 ? u"\u00E9" : u"\U0001F680";
  }
  const struct {
    std::string sent;
    std::u16string received;
  } texts[] = {
      {"Smile \xF0\x9F\x98\x80!", u"Smile \U0001F600!"},
      {std::string("before\0after", 12), std::u16string(u"before\0after", 12)},
      {longText, longUnits},
      {"bad \xFF\xC3 end \xED\xA0\x80", u"bad \uFFFD\uFFFD end \uFFFD\uFFFD\uFFFD"},
  };
  CallActivity("hold");
  for (const auto& text : texts) manager.ShowToast(text.sent);
  manager.Share("\xF0\x9F\x98\x80", "x");
  CallActivity("release");
  ASSERT_TRUE(AwaitUiThread()) << "the UI thread did not get through its queue";

  std::vector<std::u16string> expected;
  for (const auto& text : texts) expected.push_back(u"showToast(" + text.received + u") on ui");
  expected.push_back(u"share(subject=\U0001F600, text=x) on ui");
  const auto journal = TakeJournalUnits();
  ASSERT_EQ(journal.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i)
    EXPECT_TRUE(journal[i] == expected[i]) << "call " << i << " arrived with " << journal[i].size()
                                           << " code units, not " << expected[i].size();
  EXPECT_EQ(Text(CallObject(Activity(), "failure", "()Ljava/lang/String;")), "");
}

}  // namespace
