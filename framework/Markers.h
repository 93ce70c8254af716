#pragma once
// Marker interfaces of the framework. They declare nothing (but IZone) and
// only say what role a class plays.

namespace framework {

class IManager {
 public:
  virtual ~IManager() = default;
};
class IData {
 public:
  virtual ~IData() = default;
};
class IController {
 public:
  virtual ~IController() = default;
};
class IZoneGroup {
 public:
  virtual ~IZoneGroup() = default;
};
class IConst {
 public:
  virtual ~IConst() = default;
};
class IInfo {
 public:
  virtual ~IInfo() = default;
};
class IZone {
 public:
  virtual ~IZone() = default;
  virtual void resetZoneState() = 0;
};

}  // namespace framework
