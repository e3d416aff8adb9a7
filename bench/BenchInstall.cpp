/*
 * Sets up a benchmark's throw-away installation. The constructor copies the main database, the
 * record template and the locale catalogues from the build tree into a temporary folder. It then
 * points the working directory, GATEWARDEN_HOME, AppPath, the catalogue folder and the database
 * connection at that folder. FillDoors and StartLine run afterwards against this installation, and
 * TTimings summarises the durations a benchmark measures.
 */
#include "BenchInstall.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "base/Translation.h"
#include "base/u_Function.h"
#include "comm/u_MjComm.h"
#include "data/bll_SerialPort.h"
#include "data/db_Connect.h"
#include "data/db_Exec.h"
#include "kv60sim/Kv60Sim.h"
#include "model/bll_door.h"

TBenchInstall::TBenchInstall() {
  // If the temporary folder could not be made, the benchmark stops here rather than running
  // without a place for its files.
  if (!folder.isValid()) {
    std::fprintf(stderr, "cannot make a temporary folder\n");
    std::exit(1);
  }
  const QDir root(QStringLiteral(GATEWARDEN_BUILD_ROOT));
  QDir(folder.path()).mkpath(QStringLiteral("database"));
  for (const QString& f :
       {QStringLiteral("Gatewarden.sqb"), QStringLiteral("database/dbRecord.sqb")}) {
    if (!QFile::copy(root.filePath(f), Path(f))) {
      std::fprintf(stderr, "missing delivered file %s (build the program first)\n", qPrintable(f));
      std::exit(1);
    }
    // Owner read-write is set explicitly, so the run can write into the copied databases whatever
    // permissions the copy came with.
    QFile(Path(f)).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
  }
  QDirIterator it(root.filePath(QStringLiteral("locale")), QDir::Files,
                  QDirIterator::Subdirectories);
  while (it.hasNext()) {
    const QString source = it.next();
    // relativeFilePath keeps the path below the build root, so a catalogue at locale/a/b lands at
    // <folder>/locale/a/b.
    const QString target = Path(root.relativeFilePath(source));
    QDir().mkpath(QFileInfo(target).absolutePath());
    QFile::copy(source, target);
  }
  // The working directory and GATEWARDEN_HOME are set first; AppPath, the catalogue folder and the
  // database name are derived after them.
  QDir::setCurrent(folder.path());
  qputenv("GATEWARDEN_HOME", folder.path().toUtf8());
  AppPath = GetAppPath();
  LanguageCode = QStringLiteral("en");
  gw::SetCatalogueFolder(AppPath + QStringLiteral("locale"));
  TdbConnect::Instance().SetDatabaseName(QStringLiteral("Gatewarden.sqb"));
}

TBenchInstall::~TBenchInstall() {
  // The destructor body runs before the member QTemporaryDir removes the folder, so the database
  // is closed before its files are deleted.
  TdbConnect::Instance().Close();
}

QString TBenchInstall::Path(const QString& relative) const {
  // The separator is always appended, so Path(QString()) ends in '/'.
  return folder.path() + QLatin1Char('/') + relative;
}

double TTimings::Mean() const {
  double sum = 0;
  for (double v : us) sum += v;
  // An empty set gives 0 instead of dividing by zero.
  return us.empty() ? 0 : sum / us.size();
}

double TTimings::Percentile(double p) const {
  if (us.empty()) return 0;
  std::vector<double> sorted = us;
  std::sort(sorted.begin(), sorted.end());
  // Nearest rank by rounding: with 21 values, p=95 gives 0.95*20=19, so sorted[19]; with 4 values,
  // p=50 gives lround(1.5)=2. The min keeps p above 100 inside the vector.
  const size_t at = std::min(sorted.size() - 1,
                             static_cast<size_t>(std::lround(p / 100.0 * (sorted.size() - 1))));
  return sorted[at];
}

void FillDoors(int doors) {
  // All inserts share one transaction, so they are committed once.
  BeginTrans();
  ExecSQL(
      "insert into ControlGroup(CGrpId, CGroupName, WkSchemeId, HolidayPlanId, "
      "HldPlanEnabled) values(1, 'Always', 1, 0, '0')");
  for (int d = 1; d <= doors; ++d) {
    TDoor door;
    door.Did = d;
    door.DeviceId = d;
    door.DName = QString("Door %1").arg(d);
    TDoorOp().AddDoor(door);
  }
  CommitTrans();
}

bool TBenchInstall::StartLine(kv60sim::Line& line) {
  const QString ports = Path(QStringLiteral("ports"));
  // The ports folder is exported before the line starts, so the simulator and the program use the
  // same folder.
  qputenv("GATEWARDEN_PORTS", QFile::encodeName(ports));
  if (!line.Start(ports, 1)) {
    std::fprintf(stderr, "cannot start the line: %s\n", qPrintable(line.ErrorString()));
    return false;
  }
  // The settings and the current port are both set to 1, to match the COM1 the line was started
  // as.
  TComOperater().SetComPort(QStringLiteral("1"));
  CurrentComPort = 1;
  return true;
}
