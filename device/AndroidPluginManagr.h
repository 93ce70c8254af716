#pragma once
// The bridge to the Android plug-in that shows toasts and opens the system's
// share function. A singleton that keeps its object alive across scene
// loads and connects once, at start-up, through the platform's Java bridge.
// Calls are queued on the phone's UI thread and the game never waits for
// them.
//
// Without a Java bridge (every desktop build) the manager says so once in
// the log and stays unconnected; its toast then appears on the canvas's
// message box and its share goes to the device's own share service.

#include <string>

#include "device/JavaBridge.h"
#include "framework/BManager.h"

namespace device {

class AndroidPluginManagr final : public framework::BManager<AndroidPluginManagr> {
 public:
  static constexpr const char* className = "com.kinthware.androidplugin.AndroidPlugin";

  JavaRef androidPlugin;     // the plug-in's shared instance, once connected
  JavaRef activityContext;   // the current activity
  JavaRef androidJavaClass;  // kept for the scene data that names it; unused

  bool IsConnected() const { return androidPlugin != nullptr; }

  void OnStart() override;
  void ShowToast(const std::string& msg);
  void Share(const std::string& subject, const std::string& msg);
};

}  // namespace device
