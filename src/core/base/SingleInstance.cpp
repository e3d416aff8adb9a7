#include "base/SingleInstance.h"

#include <QDir>
#include <QFileInfo>

#include "base/DataFolder.h"

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

TSingleInstance::TSingleInstance(const QString& name, const QString& folder)
    : fileName(QDir(folder).filePath(name + QStringLiteral(".lock"))) {}

bool TSingleInstance::TryAcquire() {
  if (held) return true;
  QDir().mkpath(QFileInfo(fileName).absolutePath());
  lock = std::make_unique<QLockFile>(fileName);
  // Only a dead holder makes a lock stale. With a stale time, a lock older than that time
  // would count as stale even while its holder runs, and a second instance would start.
  lock->setStaleLockTime(0);
  held = lock->tryLock(0);
  return held;
}

QString TSingleInstance::DefaultFolder() {
  const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
  if (!runtime.isEmpty() && QFileInfo(runtime).isDir()) return runtime;
#ifdef Q_OS_UNIX
  // A scheduled run has no XDG_RUNTIME_DIR; the user's runtime folder of the desktop login
  // is where the program holds its guard.
  const QFileInfo session(QStringLiteral("/run/user/") + QString::number(::getuid()));
  if (session.isDir() && session.ownerId() == ::getuid()) return session.filePath();
#endif
  // Never a fixed name in a folder every user can write to.
  return PerUserDataFolder();
}
