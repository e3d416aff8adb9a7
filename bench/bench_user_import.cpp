// The users file import on a large installation: 9,999 users, each with a card and five doors,
// from one CSV file. The dry run (reading, checking, planning) and the import into a database
// without users, then the same file again over the imported users (every row an update that
// changes nothing), and the export of them all. Best of three runs each, each import on a fresh
// installation. Figures only; nothing is asserted.
// Run: bench/bench_user_import
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <cstdio>
#include <functional>
#include <memory>

#include "BenchInstall.h"
#include "data/db_Exec.h"
#include "export/UserExport.h"
#include "export/UserImport.h"
#include "model/bll_door.h"

namespace {

constexpr int kUsers = 9999;
constexpr int kDoors = 5;

QByteArray UsersFile() {
  QByteArray text =
      "Certificate ID,Name,First name,Last name,Card,Password,Group,Valid until,Sex,Telephone,"
      "Doors,Control group\r\n";
  for (int u = 1; u <= kUsers; ++u) {
    text += QString(
                "%1,Name%1 Last,Name%1,Last,%2,,Group %3,2030-12-31,male,+49 30 %1,"
                "Door 1|Door 2|Door 3|Door 4|Door 5,Always\r\n")
                .arg(u, 4, 10, QChar('0'))
                .arg(10000000 + u)
                .arg(u % 50)
                .toUtf8();
  }
  return text;
}

double Ms(const std::function<void()>& run) {
  QElapsedTimer timer;
  timer.start();
  run();
  return ElapsedUs(timer) / 1000.0;
}

}  // namespace

int main(int argc, char* argv[]) {
  QCoreApplication app(argc, argv);
  const QByteArray file = UsersFile();
  double dryRun = 1e300, import = 1e300, dryRunAgain = 1e300, importAgain = 1e300,
         exportAll = 1e300;
  int added = 0, regs = 0;
  for (int run = 0; run < 3; ++run) {
    TBenchInstall install;
    FillDoors(kDoors);
    const QString name = install.Path("users.csv");
    QFile out(name);
    out.open(QIODevice::WriteOnly);
    out.write(file);
    out.close();
    TNoProgress progress;
    TUserImport importer;
    TImportPlan plan;
    dryRun = std::min(dryRun, Ms([&] { plan = importer.Plan(name); }));
    added = plan.Count(TImportAction::Add);
    import = std::min(import, Ms([&] {
                        TImportPlan fresh = importer.Plan(name);
    importer.Apply(fresh, false, progress);
  }));
  TQuery count;
  OpenQuery("select count(*) from RegUser", count);
  regs = count.Field(0).AsInteger();
  dryRunAgain = std::min(dryRunAgain, Ms([&] { plan = importer.Plan(name); }));
  importAgain = std::min(importAgain, Ms([&] {
                           TImportPlan again = importer.Plan(name);
                           importer.Apply(again, false, progress);
                         }));
  QString error;
  exportAll = std::min(exportAll, Ms([&] { ExportUsers(install.Path("out.csv"), error); }));
}
std::printf("bench_user_import: %d users with a card and %d doors each (%lld bytes of CSV)\n",
            kUsers, kDoors, static_cast<long long>(file.size()));
std::printf("  dry run, empty database (%d to add)   %8.1f ms\n", added, dryRun);
std::printf("  import, empty database (%d authorisations) %8.1f ms\n", regs, import);
std::printf("  dry run again (all updates)          %8.1f ms\n", dryRunAgain);
std::printf("  import again (all updates)           %8.1f ms\n", importAgain);
std::printf("  export of all users                  %8.1f ms\n", exportAll);
return 0;
}
