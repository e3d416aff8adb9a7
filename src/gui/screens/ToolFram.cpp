/*
 * Builds the tools page: a column of command buttons on the left and a fixed-width help view on
 * the right, where each click opens a modal dialog, or runs an action, on the main window. Buttons
 * are appended and then inserted next to existing ones, which gives the column order Synchronize,
 * Search, Monitor, Report, Revocations, Import users, Export users, Backup, Configuration,
 * Password, About. Synchronize and Search first call ClaimLine and do nothing when it fails. The
 * monitor is the one modeless window, and it is tracked through a QPointer.
 */
#include "screens/ToolFram.h"

#include <QDir>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QToolButton>
#include <QVBoxLayout>

#include "app/AboutFrm.h"
#include "app/Configuration.h"
#include "app/FormTranslation.h"
#include "app/HelpView.h"
#include "app/Pictures.h"
#include "app/SysPasswordFrm.h"
#include "base/Translation.h"
#include "device/CommSearchFrm.h"
#include "device/CommSyncFrm.h"
#include "device/LineHolder.h"
#include "device/MonitorFrm.h"
#include "screens/BackupRun.h"
#include "screens/IoDataFrm.h"
#include "screens/PageFrame.h"
#include "screens/RevocationsFrm.h"
#include "screens/UserImportFrm.h"

namespace {

// Buttons get a 32-pixel icon beside bold text, at least 44 pixels of fixed height, and the full
// column width.
QToolButton* CommandButton(const QString& caption, const char* name, const char* picture,
                           QWidget* parent) {
  auto* button = new QToolButton(parent);
  button->setObjectName(QLatin1String(name));
  button->setText(caption);
  button->setIcon(QIcon(Picture(QLatin1String(picture))));
  button->setIconSize(QSize(32, 32));
  button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  button->setAutoRaise(true);
  button->setCursor(Qt::PointingHandCursor);
  button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  button->setMinimumHeight(44);
  QFont font = button->font();
  font.setBold(true);
  button->setFont(font);
  return button;
}

}  // namespace

TframTool::TframTool(QWidget* parent) : QFrame(parent) {
  setObjectName(QStringLiteral("framTool"));
  PaintPageColour(this);
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(0);
  auto* column = new QVBoxLayout;
  column->setContentsMargins(18, 18, 12, 18);
  column->setSpacing(10);
  btn_CommSync = CommandButton(N_("Synchronize"), "btn_CommSync", "tool_sync.png", this);
  btn_CommQuery = CommandButton(N_("Search"), "btn_CommQuery", "tool_search.png", this);
  // "&&" shows a literal ampersand instead of marking a shortcut letter.
  btn_report = CommandButton(N_("Report && Export"), "btn_report", "tool_report.png", this);
  btn_config = CommandButton(N_("Configuration"), "btn_config", "tool_config.png", this);
  sbPassword = CommandButton(N_("Password "), "sbPassword", "tool_password.png", this);
  btn_about = CommandButton(N_("About"), "btn_about", "tool_about.png", this);
  btn_backup = CommandButton(N_("Backup"), "btn_backup", "tool_backup.png", this);
  for (QToolButton* b :
       {btn_CommSync, btn_CommQuery, btn_report, btn_config, sbPassword, btn_about})
    column->addWidget(b);
  // Inserting at config's index puts Backup just above Configuration.
  column->insertWidget(column->indexOf(btn_config), btn_backup);
  btn_revocations =
      CommandButton(N_("Revocations"), "btn_revocations", "tool_revocations.png", this);
  // Each insertion is placed relative to a button already in the column, so these calls must run
  // in this order.
  column->insertWidget(column->indexOf(btn_report) + 1, btn_revocations);
  connect(btn_revocations, &QToolButton::clicked, this, &TframTool::btn_revocationsClick);
  btn_importUsers = CommandButton(N_("Import users"), "btn_importUsers", "tool_import.png", this);
  btn_exportUsers = CommandButton(N_("Export users"), "btn_exportUsers", "tool_export.png", this);
  column->insertWidget(column->indexOf(btn_revocations) + 1, btn_importUsers);
  column->insertWidget(column->indexOf(btn_importUsers) + 1, btn_exportUsers);
  connect(btn_importUsers, &QToolButton::clicked, this, &TframTool::btn_importUsersClick);
  connect(btn_exportUsers, &QToolButton::clicked, this, &TframTool::btn_exportUsersClick);
  btn_monitor = CommandButton(N_("Monitor"), "btn_monitor", "tool_monitor.png", this);
  column->insertWidget(column->indexOf(btn_CommQuery) + 1, btn_monitor);
  connect(btn_monitor, &QToolButton::clicked, this, &TframTool::btn_monitorClick);
  column->addStretch(1);
  row->addLayout(column, 1);

  wbTool = new THelpView(this);
  wbTool->setObjectName(QStringLiteral("wbTool"));
  wbTool->setFixedWidth(340);
  wbTool->setMinimumHeight(477);
  row->addWidget(wbTool);

  connect(btn_CommSync, &QToolButton::clicked, this, &TframTool::btn_CommSyncClick);
  connect(btn_CommQuery, &QToolButton::clicked, this, &TframTool::btn_CommQueryClick);
  connect(btn_report, &QToolButton::clicked, this, &TframTool::btn_reportClick);
  connect(btn_config, &QToolButton::clicked, this, &TframTool::btn_configClick);
  connect(sbPassword, &QToolButton::clicked, this, &TframTool::sbPasswordClick);
  connect(btn_about, &QToolButton::clicked, this, &TframTool::btn_aboutClick);
  connect(btn_backup, &QToolButton::clicked, this, &TframTool::btn_backupClick);
  // Tab order as the column shows the buttons.
  setTabOrder(btn_CommQuery, btn_monitor);
  // The explicit chain is needed because several buttons were created in a different order from
  // the one the column shows.
  setTabOrder(btn_monitor, btn_report);
  setTabOrder(btn_report, btn_revocations);
  setTabOrder(btn_revocations, btn_importUsers);
  setTabOrder(btn_importUsers, btn_exportUsers);
  setTabOrder(btn_exportUsers, btn_backup);
  setTabOrder(btn_backup, btn_config);
}

void TframTool::Retranslate() {
  gw::TranslateForm(this);
}

// The synchronisation, the parameter read-back and the record report come with the device
// link and the record queries.
void TframTool::btn_CommSyncClick() {
  if (!ClaimLine()) return;  // the monitor keeps the line
  // The dialog takes the top-level window as its parent and lives only for this call.
  TfrmCommSync dialog(window());
  dialog.exec();
}

void TframTool::btn_CommQueryClick() {
  if (!ClaimLine()) return;
  TfrmCommSearch dialog(window());
  dialog.exec();
}

// The monitor deletes itself when closed, and the QPointer then reads null, so the next click
// builds a new one and starts polling it. Otherwise the open one is only shown, raised and
// activated.
void TframTool::btn_monitorClick() {
  if (!monitor) {
    monitor = new TfrmMonitor(window());
    monitor->setAttribute(Qt::WA_DeleteOnClose);
    monitor->show();
    monitor->StartPolling();
  }
  monitor->show();
  monitor->raise();
  monitor->activateWindow();
}

void TframTool::btn_reportClick() {
  TfrmIoData report(window());
  report.exec();
}

// The inner block destroys the dialog before the page is translated again and listeners are told
// it has closed.
void TframTool::btn_configClick() {
  {
    TfrmConfig dialog(window());
    dialog.exec();
  }
  Retranslate();
  emit ConfigurationClosed();
}

void TframTool::sbPasswordClick() {
  TfrmSysPassword dialog(window());
  dialog.exec();
}

void TframTool::btn_revocationsClick() {
  TfrmRevocations dialog(window());
  dialog.exec();
}

void TframTool::btn_importUsersClick() {
  TfrmUserImport dialog(window());
  dialog.exec();
}

void TframTool::btn_exportUsersClick() {
  // Exports directly, with no dialog of its own here.
  ExportAllUsers(window());
}

void TframTool::btn_aboutClick() {
  TAboutBox box(window());
  box.exec();
}

// A cancelled folder choice returns an empty string, and nothing is backed up.
void TframTool::btn_backupClick() {
  const QString target =
      QFileDialog::getExistingDirectory(window(), _("Back up into folder"), QDir::homePath());
  if (target.isEmpty()) return;
  RunBackupWithProgress(window(), target);
}
