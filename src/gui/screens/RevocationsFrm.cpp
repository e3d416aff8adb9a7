/*
 * Builds the ledger window: a filter grid above a list of revocation entries, a count below the
 * list, and an export button beside Close. Every filter control is wired to Reload. Reload asks
 * TRevocationOp for the entries matching Filter(), keeps them in `shown` and rebuilds the rows
 * from them. Export writes that same vector, so the file matches what is on screen. LoadDoors
 * fills the door box once, before the first Reload.
 */
#include "screens/RevocationsFrm.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "app/FormTranslation.h"
#include "base/Translation.h"
#include "base/u_Function.h"
#include "export/RevocationList.h"
#include "model/bll_door.h"

TfrmRevocations::TfrmRevocations(QWidget* parent) : TfrmBaseEdit(parent) {
  setObjectName(QStringLiteral("frmRevocations"));
  setWindowTitle(N_("Revocations"));
  lblHint->setText(N_("When each removed entry left its controller, and when that was checked"));

  auto* layout = new QVBoxLayout(pnlInfo);
  layout->setContentsMargins(16, 10, 16, 10);
  layout->setSpacing(8);
  auto* filters = new QGridLayout;
  filters->setHorizontalSpacing(8);

  lblUser = new QLabel(N_("&User"), pnlInfo);
  lblUser->setObjectName(QStringLiteral("lblUser"));
  edtUser = new QLineEdit(pnlInfo);
  edtUser->setObjectName(QStringLiteral("edtUser"));
  edtUser->setPlaceholderText(N_("UID or name"));
  lblUser->setBuddy(edtUser);
  edtUser->setAccessibleName(N_("User"));
  filters->addWidget(lblUser, 0, 0);
  filters->addWidget(edtUser, 0, 1);

  lblDoor = new QLabel(N_("&Door"), pnlInfo);
  lblDoor->setObjectName(QStringLiteral("lblDoor"));
  cmbDoor = new QComboBox(pnlInfo);
  cmbDoor->setObjectName(QStringLiteral("cmbDoor"));
  cmbDoor->setMinimumWidth(180);
  lblDoor->setBuddy(cmbDoor);
  cmbDoor->setAccessibleName(N_("Door"));
  filters->addWidget(lblDoor, 0, 2);
  filters->addWidget(cmbDoor, 0, 3);

  // Builds one date filter: an unchecked box and a disabled date edit that starts at today. The
  // box enables the edit, and both toggling the box and changing the date reload the list.
  auto dateBox = [&](const char* boxName, const char* editName, const QString& caption,
                     QCheckBox*& box, QDateEdit*& edit) {
    box = new QCheckBox(caption, pnlInfo);
    box->setObjectName(QLatin1String(boxName));
    edit = new QDateEdit(Today(), pnlInfo);
    edit->setObjectName(QLatin1String(editName));
    edit->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    edit->setCalendarPopup(true);
    // The edit starts disabled, matching Filter, which reads the date only when its box is
    // checked.
    edit->setEnabled(false);
    edit->setAccessibleName(caption);
    connect(box, &QCheckBox::toggled, edit, &QWidget::setEnabled);
    connect(box, &QCheckBox::toggled, this, &TfrmRevocations::Reload);
    connect(edit, &QDateEdit::dateChanged, this, &TfrmRevocations::Reload);
  };
  dateBox("chkFrom", "dtpFrom", N_("Queued &from"), chkFrom, dtpFrom);
  dateBox("chkTo", "dtpTo", N_("Queued &until"), chkTo, dtpTo);
  filters->addWidget(chkFrom, 1, 0);
  filters->addWidget(dtpFrom, 1, 1);
  filters->addWidget(chkTo, 1, 2);
  filters->addWidget(dtpTo, 1, 3);
  chkPending = new QCheckBox(N_("&Pending only"), pnlInfo);
  chkPending->setObjectName(QStringLiteral("chkPending"));
  // "Pending only" sits at the end of the first filter row.
  filters->addWidget(chkPending, 0, 4);
  filters->setColumnStretch(1, 1);
  filters->setColumnStretch(3, 1);
  layout->addLayout(filters);

  lvLedger = new QTreeWidget(pnlInfo);
  lvLedger->setObjectName(QStringLiteral("lvLedger"));
  lvLedger->setRootIsDecorated(false);
  lvLedger->setAlternatingRowColors(true);
  // Column captions come from RevocationColumns; each row's cells come from RevocationCells in
  // Reload.
  lvLedger->setHeaderLabels(RevocationColumns());
  lvLedger->setAccessibleName(N_("Revocations"));
  lvLedger->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
  layout->addWidget(lvLedger, 1);

  lblCount = new QLabel(pnlInfo);
  lblCount->setObjectName(QStringLiteral("lblCount"));
  // The count is rebuilt at run time from a translated pattern, so the label itself is kept out of
  // form translation.
  gw::KeepUntranslated(lblCount);
  layout->addWidget(lblCount);

  btnExport = new QPushButton(N_("&Export CSV..."), this);
  btnExport->setObjectName(QStringLiteral("btnExport"));
  // Export is placed just left of OK in the base dialog's button row. OK becomes Close and Cancel
  // is hidden, because the window only closes with accept.
  ButtonRow()->insertWidget(ButtonRow()->indexOf(btnOK), btnExport);
  btnOK->setText(N_("&Close"));
  btnCancel->hide();

  connect(edtUser, &QLineEdit::textChanged, this, &TfrmRevocations::Reload);
  connect(cmbDoor, &QComboBox::currentIndexChanged, this, &TfrmRevocations::Reload);
  connect(chkPending, &QCheckBox::toggled, this, &TfrmRevocations::Reload);
  connect(btnExport, &QPushButton::clicked, this, &TfrmRevocations::btnExportClick);

  FormCreate();
  SetClientSize(1040, 520);
  // Tab order runs through the filters, then the list, then Export and Close.
  setTabOrder(edtUser, cmbDoor);
  setTabOrder(cmbDoor, chkPending);
  setTabOrder(chkPending, chkFrom);
  setTabOrder(chkFrom, dtpFrom);
  setTabOrder(dtpFrom, chkTo);
  setTabOrder(chkTo, dtpTo);
  setTabOrder(dtpTo, lvLedger);
  setTabOrder(lvLedger, btnExport);
  setTabOrder(btnExport, btnOK);
  // Doors are loaded before the first Reload, because Filter reads the door box's current data.
  LoadDoors();
  Reload();
  edtUser->setFocus();
}

void TfrmRevocations::LoadDoors() {
  // Signals are blocked while the box is refilled, so clearing and adding items does not trigger
  // Reload. The blocker lifts when the function returns.
  const QSignalBlocker quiet(cmbDoor);
  cmbDoor->clear();
  // The first item, "All doors", carries data 0; each door item carries its DeviceId.
  cmbDoor->addItem(_("All doors"), 0);
  try {
    for (const TDoor& door : TDoorOp().GetDoors())
      cmbDoor->addItem(QStringLiteral("%1 (%2)").arg(door.DName).arg(door.DeviceId), door.DeviceId);
  } catch (const std::exception&) {
    HintBox(_("Get door list error."));
  }
}

TRevocationFilter TfrmRevocations::Filter() const {
  TRevocationFilter filter;
  filter.User = edtUser->text();
  // This is 0 when "All doors" is chosen.
  filter.DeviceId = cmbDoor->currentData().toInt();
  // A date bound whose box is unchecked keeps the filter's default value.
  if (chkFrom->isChecked()) filter.From = dtpFrom->date();
  if (chkTo->isChecked()) filter.To = dtpTo->date();
  filter.PendingOnly = chkPending->isChecked();
  return filter;
}

void TfrmRevocations::Reload() {
  lvLedger->clear();
  try {
    // `shown` is replaced only when the query succeeds. On failure it is emptied, so the list, the
    // count and the export all show no entries.
    shown = TRevocationOp().List(Filter());
  } catch (const std::exception&) {
    shown.clear();
    HintBox(_("Load revocations error."));
  }
  QList<QTreeWidgetItem*> items;
  items.reserve(static_cast<int>(shown.size()));
  for (const TRevocation& entry : shown) {
    auto* item = new QTreeWidgetItem(RevocationCells(entry));
    // Pending entries are marked bold in the first column only.
    if (entry.State() == TRevocationState::Pending) {
      QFont bold = item->font(0);
      bold.setBold(true);
      item->setFont(0, bold);
    }
    items << item;
  }
  // Rows are built first and then added in one call.
  lvLedger->addTopLevelItems(items);
  // For example, a query that returns 12 entries shows "12 entries".
  lblCount->setText(_("%1 entries").arg(shown.size()));
}

void TfrmRevocations::btnExportClick() {
  const QString fileName = QFileDialog::getSaveFileName(
      this, _("Export CSV"), QStringLiteral("revocations.csv"), _("CSV files (*.csv)"));
  // A cancelled file dialog returns an empty name, and nothing is written.
  if (!fileName.isEmpty()) ExportTo(fileName);
}

bool TfrmRevocations::ExportTo(const QString& fileName) {
  TCsvWriter csv;
  // A failure to open and a failure to close both end in the hint with the writer's error string.
  // The result is true only when Close succeeds.
  if (csv.Open(fileName)) {
    // This writes the entries of the last Reload, not the result of a fresh query.
    WriteRevocations(csv, shown);
    if (csv.Close()) return true;
  }
  HintBox(_("Export error.") + QStringLiteral("\n") + csv.ErrorString());
  return false;
}

void TfrmRevocations::btnOKClick() {
  TfrmBaseEdit::btnOKClick();
  accept();
}
