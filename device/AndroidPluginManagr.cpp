#include "device/AndroidPluginManagr.h"

#include "engine/Device.h"
#include "engine/Log.h"
#include "engine/World.h"
#include "engine/ui/Canvas.h"

namespace device {
namespace {

// Said once per run, however many managers the scenes bring.
bool reportedNoBridge = false;

}  // namespace

void AndroidPluginManagr::OnStart() {
  world().KeepAcrossLoads(gameObject());
  if (androidPlugin) return;
  JavaBridge* bridge = JavaBridge::Get();
  if (!bridge) {
    if (!reportedNoBridge) {
      reportedNoBridge = true;
      engine::Log::Info("AndroidPluginManagr: no Android plug-in on this platform; toasts and sharing use the device");
    }
    return;
  }
  // The handles below are released on every way out, an error from Java
  // included; the error then goes on to the engine's log, and the manager
  // stays unconnected.
  {
    JavaRef playerClass = bridge->FindClass(bridge->PlayerClassName());
    activityContext = bridge->GetStaticObjectField(playerClass, "currentActivity");
  }
  JavaRef temporary = bridge->NewObject(className);
  JavaRef plugin = bridge->CallStaticObjectMethod(temporary, "instance");
  bridge->CallVoidMethod(plugin, "setContext", activityContext);
  androidPlugin = std::move(plugin);
}

void AndroidPluginManagr::ShowToast(const std::string& msg) {
  JavaBridge* bridge = JavaBridge::Get();
  if (!bridge || !androidPlugin) {
    if (auto* canvas = engine::ui::Canvas::Find(world())) canvas->ShowMessage(msg);
    return;
  }
  bridge->RunOnUiThread(activityContext, androidPlugin, "showToast", {msg});
}

void AndroidPluginManagr::Share(const std::string& subject, const std::string& msg) {
  JavaBridge* bridge = JavaBridge::Get();
  if (!bridge || !androidPlugin) {
    engine::Device::Get().Share(subject, msg);
    return;
  }
  bridge->RunOnUiThread(activityContext, androidPlugin, "share", {subject, msg});
}

}  // namespace device
