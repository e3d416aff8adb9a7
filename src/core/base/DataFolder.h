// Where the data lives when the program is installed read-only (the Debian package puts it
// under /opt/gatewarden): a file named per-user-data beside the programs says so, and each user
// then works in a data folder of their own (~/.local/share/gatewarden, or
// $XDG_DATA_HOME/gatewarden), seeded from the delivered files on first start. Without that
// file (the build tree, a copied installation) the program's folder is the data folder, as
// before. GATEWARDEN_HOME overrides both.
#pragma once

#include <QString>

// The folder of the programs themselves, with a separator.
QString ProgramFolder();
// True when the program's folder carries the per-user-data mark.
bool UsesPerUserDataFolder(const QString& programFolder);
// <the user's data location>/gatewarden/, with a separator.
QString PerUserDataFolder();

// Makes `dataFolder` and gives it what is missing of the delivered files of `programFolder`:
// copies of the databases (Gatewarden.sqb, database/dbRecord.sqb) and links to the read-only
// files (catalogues, help pages, skin), so that a new version of the package brings new ones.
// Nothing present is overwritten. Empty when it worked, else what failed.
QString SeedDataFolder(const QString& programFolder, const QString& dataFolder);

// At start-up of the program and the tool, before anything is written: every file and folder
// they make (databases, month files, journals, logs, backups, exports) is the user's alone
// (0600, folders 0700), whatever the umask says.
void UsePrivateFileModes();

// At start-up, before the installation folder is used: seeds the per-user data folder when
// the program is installed read-only and GATEWARDEN_HOME is not set; else does nothing.
QString PrepareDataFolder();
