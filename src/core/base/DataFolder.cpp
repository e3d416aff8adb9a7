/*
 * Decides where the user's data lives and prepares that folder on first start. PrepareDataFolder
 * does nothing when GATEWARDEN_HOME is set or when ProgramFolder lacks the mark file that
 * UsesPerUserDataFolder looks for. Otherwise it hands the program folder and PerUserDataFolder to
 * SeedDataFolder, which copies the two databases and links the read-only items, never replacing
 * what is already there. UsePrivateFileModes is separate: on Unix it sets the umask that every
 * later file creation obeys.
 */
#include "base/DataFolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

namespace {

// Only whether this file exists beside the programs counts; its content is never read.
const QString kMark = QStringLiteral("per-user-data");

QString WithSeparator(QString folder) {
  folder = QDir::toNativeSeparators(folder);
  // The separator is added only when it is missing, so "/opt/gatewarden" and "/opt/gatewarden/"
  // both give "/opt/gatewarden/".
  if (!folder.endsWith(QDir::separator())) folder += QDir::separator();
  return folder;
}

}  // namespace

// Without a QCoreApplication instance the current directory stands in for the executable's folder.
QString ProgramFolder() {
  // The folder of the executable itself: the first argument is only the name it was started
  // by, which a program found through PATH has without its folder.
  return WithSeparator(QCoreApplication::instance() ? QCoreApplication::applicationDirPath()
                                                    : QDir::currentPath());
}

bool UsesPerUserDataFolder(const QString& programFolder) {
  return QFileInfo::exists(QDir(programFolder).filePath(kMark));
}

QString PerUserDataFolder() {
  return WithSeparator(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
                       QStringLiteral("/gatewarden"));
}

// A umask of 077 strips the group and other bits from every later creation: a file asked for as
// 0666 becomes 0600, and a folder asked for as 0777 becomes 0700.
void UsePrivateFileModes() {
#ifdef Q_OS_UNIX
  ::umask(077);
#endif
}

QString SeedDataFolder(const QString& programFolder, const QString& dataFolder) {
  const QDir from(programFolder);
  const QDir to(dataFolder);
  // Making "database" also makes the data folder itself, as its parent.
  if (!to.mkpath(QStringLiteral("database")))
    return QStringLiteral("Cannot make the data folder %1.")
        .arg(QDir::toNativeSeparators(dataFolder));
  // The data is the user's alone: cardholders, cards, keypad passwords, passages.
  const auto ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;
  // Permissions are set even when the folders already existed; their results are not checked.
  QFile::setPermissions(dataFolder, ownerOnly);
  QFile::setPermissions(to.filePath(QStringLiteral("database")), ownerOnly);
  for (const QString& file :
       {QStringLiteral("Gatewarden.sqb"), QStringLiteral("database/dbRecord.sqb")}) {
    // A file the user already has is never overwritten, and a source the installation lacks is
    // skipped without an error.
    if (QFileInfo::exists(to.filePath(file)) || !QFileInfo::exists(from.filePath(file))) continue;
    if (!QFile::copy(from.filePath(file), to.filePath(file)))
      return QStringLiteral("Cannot copy %1 into %2.")
          .arg(QDir::toNativeSeparators(from.filePath(file)), QDir::toNativeSeparators(dataFolder));
    // The delivered copy may be read-only; the user's copy must take writes.
    QFile(to.filePath(file)).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
  }
  for (const QString& item :
       {QStringLiteral("locale"), QStringLiteral("html"), QStringLiteral("plex.urf")}) {
    const QFileInfo present(to.filePath(item));
    // exists() follows links, so a link whose target is gone reads as absent; isSymLink keeps such
    // a name from being linked again, which would fail because the name is taken.
    if (present.exists() || present.isSymLink() || !QFileInfo::exists(from.filePath(item)))
      continue;
    // The absolute target makes the link resolve the same from the data folder, and it points into
    // the program folder, so a package update changes what it shows.
    if (!QFile::link(from.absoluteFilePath(item), to.filePath(item)))
      return QStringLiteral("Cannot link %1 into %2.")
          .arg(QDir::toNativeSeparators(from.filePath(item)), QDir::toNativeSeparators(dataFolder));
  }
  return QString();
}

QString PrepareDataFolder() {
  // Any non-empty GATEWARDEN_HOME means GetAppPath uses that folder, so nothing is seeded.
  if (!qEnvironmentVariableIsEmpty("GATEWARDEN_HOME")) return QString();
  const QString program = ProgramFolder();
  if (!UsesPerUserDataFolder(program)) return QString();
  return SeedDataFolder(program, PerUserDataFolder());
}
