// The user page and the bulk authorisation dialog on a large installation: LoadTree with
// 10,000 users in 50 groups, a search keystroke, ReloadTree after a drag (the drop handler),
// and the bulk dialog with 100 users x 50 doors adding its 5,000 pending rows and saving them.
// Best of five runs each (the dialog: of three). Figures only; nothing is asserted.
// Run offscreen: QT_QPA_PLATFORM=offscreen bench/bench_users
#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <cstdio>
#include <functional>

#include "BenchInstall.h"
#include "app/bll_TreeView.h"
#include "app/u_FunctionWidgets.h"
#include "data/db_Exec.h"
#include "model/bll_User.h"
#include "model/bll_door.h"
#include "screens/AuthorizationFrm.h"
#include "screens/RegistFram.h"
#include "screens/UserFram.h"

namespace {

// Group ids cycle through 0..groups via u % (groups + 1), so user 1 lands in group 1 and user 51
// (with 50 groups) in group 0, ungrouped. UIDs are padded to four digits, e.g. 7 becomes "0007".
// Every row is inserted inside one transaction.
void FillUsers(int groups, int users) {
  BeginTrans();
  for (int g = 1; g <= groups; ++g)
    ExecSQL(QString("insert into UserGrp(UGrpId, UGrpName) values(%1, 'Group %1')").arg(g));
  for (int u = 1; u <= users; ++u) {
    ExecSQL(QString("insert into UserInfo(UGrpId, UID, UName, UFName, ULName, UCard, UPSW, "
                    "UInvalidate) values(%1, '%2', 'Name%2 Last', 'Name%2', 'Last', '', "
                    "'472274', '2099-12-31')")
                .arg(u % (groups + 1))
                .arg(u, 4, 10, QChar('0')));
  }
  CommitTrans();
}

// Runs `before` untimed ahead of every timed `run` and keeps the smallest time in ms. Starting at
// 1e300 makes the first run always replace it.
double BestMs(int runs, const std::function<void()>& before, const std::function<void()>& run) {
  double best = 1e300;
  for (int i = 0; i < runs; ++i) {
    before();
    QElapsedTimer timer;
    timer.start();
    run();
    best = std::min(best, ElapsedUs(timer) / 1000.0);
  }
  return best;
}

void PageFigures() {
  TBenchInstall install;
  // With 50 groups, every multiple of 51 gets group 0, which is 196 of the 9,999 users.
  FillUsers(50, 9999);
  TframUser page;
  const auto nothing = [] {};
  std::printf("bench_users: 9,999 users in 50 groups (and ungrouped)\n");
  std::printf("  reading them (GetUsers)         %8.1f ms\n",
              BestMs(5, nothing, [] { TUserOperater().GetUsers(); }));
  std::printf("  LoadTree (full tree)            %8.1f ms\n",
              BestMs(5, nothing, [&] { page.ReloadTree(); }));
  // The untimed ReloadTree restores the full tree before each keystroke. The printed count is read
  // after the last run.
  for (const char* text : {"1", "12", "123"}) {
    const double ms = BestMs(
        5, [&] { page.ReloadTree(); }, [&] { page.edtSearch->setText(text); });
    std::printf("  search keystroke \"%s\" (%5d found) %8.1f ms\n", text,
                page.tvUser->topLevelItem(0)->childCount(), ms);
  }
  // Before each timed drop, the tree is reloaded and the same user reselected, so every run drops
  // that user onto top-level item 7.
  QString dragged = "0100";
  const double drop = BestMs(
      5,
      [&] {
        page.ReloadTree();
        page.SelectNodeByText("(" + dragged + ")");
      },
      [&] { page.DropUserOn(page.tvUser->topLevelItem(7)); });
  std::printf("  drop a user (update, ReloadTree, select) %8.1f ms\n", drop);
}

void DialogFigures() {
  TBenchInstall install;
  // Once every node of both trees is ticked, 100 users times 50 doors gives the 5,000 pending
  // rows.
  FillUsers(4, 100);
  FillDoors(50);
  double add = 1e300, save = 1e300;
  int rows = 0;
  for (int run = 0; run < 3; ++run) {
    // Emptying RegUser first makes every run add and save the same 5,000 new rows.
    ExecSQL("delete from RegUser");
    TfrmAuthorization dialog;
    SetAllNodesChecked(dialog.tvUser, true);
    SetAllNodesChecked(dialog.tvDoor, true);
    QElapsedTimer timer;
    timer.start();
    dialog.btnAddClick();
    add = std::min(add, ElapsedUs(timer) / 1000.0);
    // Read after adding and before OK, while the pending list is still filled. The timer is then
    // restarted so the save is timed on its own.
    rows = dialog.lvBeforehand->topLevelItemCount();
    timer.restart();
    dialog.btnOKClick();
    save = std::min(save, ElapsedUs(timer) / 1000.0);
  }
  std::printf("bench_users: bulk dialog, 100 users x 50 doors = %d pending rows\n", rows);
  std::printf("  adding the pending rows          %8.1f ms\n", add);
  std::printf("  saving them (OK)                 %8.1f ms\n", save);
}

}  // namespace

int main(int argc, char** argv) {
  // Falls back to offscreen only when no platform is set. It must come before QApplication, which
  // picks the platform when it is built.
  qputenv("QT_QPA_PLATFORM",
          qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
  QApplication app(argc, argv);
  PageFigures();
  DialogFigures();
  return 0;
}
