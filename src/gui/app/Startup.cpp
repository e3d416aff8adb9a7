#include "app/Startup.h"

#include <QApplication>
#include <QDir>
#include <QIcon>

#include "app/LoginFrm.h"
#include "app/MainFrm.h"
#include "app/Pictures.h"
#include "app/Skin.h"
#include "base/DataFolder.h"
#include "base/Translation.h"
#include "base/u_Function.h"
#include "data/Backup.h"
#include "data/DataFolderLock.h"
#include "data/bll_config.h"
#include "data/db_Connect.h"
#include "data/db_Exec.h"

bool DebugSwitchGiven(const QStringList& arguments) {
  return arguments.mid(1).contains(QStringLiteral("-debug"), Qt::CaseSensitive);
}

TStartup::TStartup(QStringList arguments, TLoginAnswer answerLogin)
    : arguments(std::move(arguments)),
      answerLogin(std::move(answerLogin)),
      guard(QString::fromLatin1(kInstanceName)) {
  if (!this->answerLogin) this->answerLogin = [](TfrmLogin& dialog) { dialog.exec(); };
}

TStartup::~TStartup() = default;

bool TStartup::Run() {
  // Form translation touches captions only, so data properties (field names, status texts)
  // need no exclusion list.
  UsePrivateFileModes();
  const QString dataFolderProblem = PrepareDataFolder();
  if (!dataFolderProblem.isEmpty()) {
    HintBox(dataFolderProblem);
    exitCode = 1;
    return false;
  }
  // Relative file names (the database, the month files) resolve in the installation folder.
  QDir::setCurrent(GetAppPath());
  // A restore killed half-way is finished before anything opens the database.
  const QString restoreNote = TBackupEngine::FinishInterruptedRestore(GetAppPath());
  if (!restoreNote.isEmpty()) HintBox(restoreNote);
  const QString missing = TBackupEngine::MissingDatabaseProblem(GetAppPath());
  if (!missing.isEmpty()) {
    HintBox(missing);
    exitCode = 1;
    return false;
  }
  gw::SetCatalogueFolder(GetAppPath() + QStringLiteral("locale"));
  // Held for the whole run, so that a restore does not replace the files under the program.
  folderLock = std::make_unique<TDataFolderLock>(GetAppPath());
  if (!folderLock->TryShared()) {
    HintBox(_("A restore is running in %1. Try again when it has ended.").arg(GetAppPath()));
    exitCode = 1;
    return false;
  }

  // The data module, then the language setting: the first access opens the main database.
  TdbConnect::Instance();
  try {
    TConfigOp config;
    LanguageCode = config.GetLanguage();
  } catch (const std::exception& e) {
    HintBox(_("The database cannot be opened.") + QStringLiteral("\n\n") +
            QString::fromUtf8(e.what()));
    exitCode = 1;
    return false;
  }

  if (DebugSwitchGiven(arguments)) DebugMode = true;
  AppPath = GetAppPath();
  SkinFile = QStringLiteral("plex.urf");
  gw::UseLanguage(LanguageCode);  // a language without catalogue gives the English texts
  if (!SkinFile.isEmpty()) gw::StartSkin(SkinFile);  // an unreadable skin leaves the plain look

  if (!guard.TryAcquire()) {
    HintBox(_("One program is running!"));
    exitCode = 1;
    return false;
  }

  QIcon icon(Picture(QStringLiteral("appIcon.png")));
  icon.addPixmap(Picture(QStringLiteral("appIcon32.png")));
  QApplication::setWindowIcon(icon);
  ReadAppVersion();
  QApplication::setApplicationVersion(AppVersion);

  mainWindow = std::make_unique<TfrmMain>();
  login = std::make_unique<TfrmLogin>();
  answerLogin(*login);
  if (!login->LoggedIn) {
    mainWindow.reset();
    exitCode = 0;
    return false;
  }
  mainWindow->show();
  return true;
}
