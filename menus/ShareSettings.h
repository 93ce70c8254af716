#pragma once
// What the share button hands to the platform's share sheet: the game's
// store page, found by appending the running application's identifier to
// the store's base address.

namespace menus {

struct ShareSettings {
  static constexpr const char* StoreBaseAddress = "https://play.skydart.io/store?id=";
  static constexpr const char* Title = "Sky Dart ";
  static constexpr const char* TextBeforeLink = "Sky Dart Game Link";
};

}  // namespace menus
