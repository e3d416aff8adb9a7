// The serial line held between runs: a window that polls the controllers for as long as it is
// open (the monitor) registers here, so that a device window opened meanwhile can say that the
// line is taken and offer to pause the holder.
#pragma once

class ILineHolder {
 public:
  virtual ~ILineHolder() = default;
  // True while the holder is polling (not paused).
  virtual bool HoldsLine() const = 0;
  // Stops polling until the operator resumes it; the port may be used by others meanwhile.
  virtual void PauseForOtherWindow() = 0;
};

// `holder` (not owned) holds the line from now on; nullptr: nobody.
void SetLineHolder(ILineHolder* holder);
// Ends `holder`'s claim; nothing when another one holds the line.
void ReleaseLineHolder(ILineHolder* holder);
ILineHolder* LineHolder();

// Before a device window talks to the controllers: true when the line is free, or when the
// operator agreed to pause its holder ("The monitor has the serial line. Pause the monitor?").
bool ClaimLine();
