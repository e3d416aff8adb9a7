#include "data/DataFolderLock.h"

#include <QDir>
#include <QFile>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#endif

TDataFolderLock::TDataFolderLock(const QString& folder)
    : fileName(QDir(folder).filePath(QStringLiteral("Gatewarden.lock"))) {}

TDataFolderLock::~TDataFolderLock() {
#ifdef Q_OS_UNIX
  if (fd >= 0) ::close(fd);  // releases the lock
#endif
}

bool TDataFolderLock::TryShared() {
  return Lock(false);
}

bool TDataFolderLock::TryExclusive() {
  return Lock(true);
}

#ifdef Q_OS_UNIX
bool TDataFolderLock::Lock(bool exclusive) {
  const QByteArray name = QFile::encodeName(fileName);
  if (fd < 0) fd = ::open(name.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  // A lock file this user may only read (made by another user of a shared folder, or in a
  // folder that is read-only now) still locks: flock needs no write access.
  if (fd < 0) fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return !exclusive;
  // flock locks belong to the open file, so a second lock object in this process competes
  // like another process would.
  return ::flock(fd, (exclusive ? LOCK_EX : LOCK_SH) | LOCK_NB) == 0;
}
#else
// Other systems have no shared lock here yet: every run may go on.
bool TDataFolderLock::Lock(bool) {
  return true;
}
#endif
