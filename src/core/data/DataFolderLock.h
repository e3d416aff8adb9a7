// Who uses the database files of an installation folder: every run of the program and of
// gatewarden-cli holds a shared lock on <folder>/Gatewarden.lock for as long as it runs; a
// restore, which replaces the files, needs the lock alone. The lock goes with the process, so
// a crashed run never keeps it.
#pragma once

#include <QString>

class TDataFolderLock {
 public:
  explicit TDataFolderLock(const QString& folder);
  ~TDataFolderLock();
  TDataFolderLock(const TDataFolderLock&) = delete;
  TDataFolderLock& operator=(const TDataFolderLock&) = delete;

  // Shares the folder with other runs. False only while a restore holds it. A lock file that
  // can only be read is locked all the same; a folder where it can neither be made nor opened
  // is used without the lock.
  bool TryShared();
  // Takes the folder for this process alone; false while any other run uses it or the lock
  // file cannot be made.
  bool TryExclusive();

  QString FileName() const { return fileName; }

 private:
  bool Lock(bool exclusive);

  QString fileName;
  int fd = -1;
};
