/*
 * Keeps one unowned pointer to whichever window holds the serial line. ClaimLine lets a caller
 * through at once when the line is free, and otherwise asks the operator before pausing the
 * holder.
 */
#include "device/LineHolder.h"

#include "base/Translation.h"
#include "base/u_Function.h"

namespace {

ILineHolder* currentHolder = nullptr;

}  // namespace

void SetLineHolder(ILineHolder* holder) {
  currentHolder = holder;
}

void ReleaseLineHolder(ILineHolder* holder) {
  if (currentHolder == holder) currentHolder = nullptr;
}

ILineHolder* LineHolder() {
  return currentHolder;
}

bool ClaimLine() {
  if (!currentHolder || !currentHolder->HoldsLine()) return true;
  if (!HintYesNo(_("The monitor has the serial line. Pause the monitor?"))) return false;
  currentHolder->PauseForOtherWindow();
  return true;
}
