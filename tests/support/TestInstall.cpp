/*
 * Builds and removes a throwaway installation for each FreshInstall test. SetUp copies the
 * delivered database files and the locale and html trees from the build root into a temporary
 * folder, makes it the working directory and GATEWARDEN_HOME, and points the database, catalogue,
 * language, port settings, clock and message sink at it. TearDown undoes these and deletes the
 * folder last. Path and Scalar read from the installation while a test runs.
 */
#include "support/TestInstall.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include "base/Translation.h"
#include "base/u_Function.h"
#include "data/bll_SerialPort.h"
#include "data/db_Connect.h"
#include "data/db_Exec.h"
#include "model/bll_IOPort.h"

QString BuildRoot() {
  return QStringLiteral(GATEWARDEN_BUILD_ROOT);
}
QString SourceRoot() {
  return QStringLiteral(GATEWARDEN_SOURCE_ROOT);
}

void CopyDeliveredFiles(const QString& folder) {
  const QDir root(BuildRoot());
  const QStringList files = {QStringLiteral("Gatewarden.sqb"),
                             QStringLiteral("database/dbRecord.sqb")};
  QDir(folder).mkpath(QStringLiteral("database"));
  for (const QString& f : files) {
    // ASSERT_TRUE returns from this helper only; the failure is still recorded against the test.
    ASSERT_TRUE(QFile::copy(root.filePath(f), folder + QLatin1Char('/') + f))
        << "missing delivered file " << f.toStdString();
    // Owner read and write permissions are set on each copy, so the tests can write to the
    // databases.
    QFile(folder + QLatin1Char('/') + f)
        .setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
  }
  // Copies keep their path relative to the build root; failed copies of these files are not
  // checked.
  for (const QString& sub : {QStringLiteral("locale"), QStringLiteral("html")}) {
    QDirIterator it(root.filePath(sub), QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
      const QString source = it.next();
      const QString target = folder + QLatin1Char('/') + root.relativeFilePath(source);
      QDir().mkpath(QFileInfo(target).absolutePath());
      QFile::copy(source, target);
    }
  }
}

void FreshInstall::SetUp() {
  installDir = std::make_unique<QTemporaryDir>();
  ASSERT_TRUE(installDir->isValid());
  CopyDeliveredFiles(installDir->path());
  // Saved before the working directory changes, so TearDown can return to it.
  previousDir = QDir::currentPath();
  QDir::setCurrent(installDir->path());
  qputenv("GATEWARDEN_HOME", installDir->path().toUtf8());
  // AppPath is taken only after the working folder and GATEWARDEN_HOME point at the new
  // installation.
  AppPath = GetAppPath();
  TdbConnect::Instance().SetDatabaseName(QStringLiteral("Gatewarden.sqb"));
  gw::SetCatalogueFolder(AppPath + QStringLiteral("locale"));
  gw::UseLanguage(QStringLiteral("en"));
  LanguageCode = QStringLiteral("en");
  DebugMode = false;
  CurrentComPort = 0;
  SetLineAddressForRun(QString());
  CurrentLineAddress.clear();
  ResetClock();
  // Attached last, so the recorder receives only this test's messages.
  SetMessageSink(&messages);
}

void FreshInstall::TearDown() {
  // Detached first, so messages raised during teardown are not recorded.
  SetMessageSink(nullptr);
  FreePortTexts();  // read from this installation's database, in this test's language
  TdbConnect::Instance().Close();
  ResetClock();
  gw::UseLanguage(QStringLiteral("en"));
  QDir::setCurrent(previousDir);
  qunsetenv("GATEWARDEN_HOME");
  // Removed last, after the working directory has moved back out of it.
  installDir.reset();
}

QString FreshInstall::Path(const QString& relative) const {
  return installDir->path() + QLatin1Char('/') + relative;
}

QString FreshInstall::Scalar(const QString& statement) const {
  TQuery query;
  OpenQuery(statement, query);
  return query.Field(0).AsString();
}
