/*
 * Polls the sibling order every frame and uses isUpdated as a latch, so objectEvent fires only on
 * the change.
 */
#include "framework/CallBackOnLastIndex.h"

#include "framework/ExtensionMethods.h"

namespace framework {

void CallBackOnLastIndex::OnFrame() {
  if (ExtensionMethods::isLastSibling(transform())) {
    if (!isUpdated) objectEvent.Invoke();
    isUpdated = true;
  } else {
    isUpdated = false;
  }
}

}  // namespace framework
