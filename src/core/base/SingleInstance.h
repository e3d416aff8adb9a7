// The single-instance guard: a name that one process of the desktop login holds at a time.
// It is a lock file in the user's runtime folder; the lock of a process that died (crashed,
// killed) is taken over, so it never keeps the program from starting.
#pragma once

#include <QLockFile>
#include <QString>
#include <memory>

// The name the running program holds; a restore looks for it too.
inline constexpr const char* kProgramInstanceName = "Tallowin_Kv300_60";

class TSingleInstance {
 public:
  explicit TSingleInstance(const QString& name, const QString& folder = DefaultFolder());

  // Takes the name for this process. False when another living process (or another guard in
  // this one) holds it. The name is held until the guard is destroyed.
  bool TryAcquire();
  bool IsHeld() const { return held; }
  QString LockFileName() const { return fileName; }

  // XDG_RUNTIME_DIR when set, else the user's runtime folder /run/user/UID when there is one,
  // else the user's data folder (never a folder every user can write to).
  static QString DefaultFolder();

 private:
  QString fileName;
  std::unique_ptr<QLockFile> lock;
  bool held = false;
};
