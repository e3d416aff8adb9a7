/*
 * Builds the floating door view and keeps it in step with the database. The constructor lays out
 * the widgets in one grid and wires the check box and the two buttons. ShowDoor keeps a copy of
 * the door, fills the texts and calls FormActivate. FormActivate is also called on each activation
 * of the window and after a successful delete. It refills the authorisation list from GetDoorRegs
 * and the pending removals from PendingForDevice. Row i of clbAuthority stands for regs[i], and
 * btnDeleteClick relies on that to turn ticks into records.
 */
#include "screens/u_frmShowDoor.h"

#include <QCheckBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>

#include "app/FormTranslation.h"
#include "base/Translation.h"
#include "base/u_Function.h"
#include "model/bll_RegUser.h"
#include "model/bll_Revocation.h"
#include "screens/WhoMayEnterFrm.h"

namespace {

// Value labels show door data rather than interface text, so they are passed to
// gw::KeepUntranslated like the title. They are selectable so a serial or version can be copied.
QLabel* ValueLabel(const char* name, QWidget* parent) {
  auto* label = new QLabel(parent);
  label->setObjectName(QLatin1String(name));
  gw::KeepUntranslated(label);
  label->setTextInteractionFlags(Qt::TextSelectableByMouse);
  return label;
}

}  // namespace

TfrmShowDoor::TfrmShowDoor(QWidget* parent) : TfrmShowBase(parent) {
  setObjectName(QStringLiteral("frmShowDoor"));
  // Qt deletes the form when it is closed, so any pointer kept to it is no longer valid after
  // close.
  setAttribute(Qt::WA_DeleteOnClose);
  gw::KeepUntranslated(lbl_title);
  auto* grid = new QGridLayout(pnlBody);
  grid->setContentsMargins(12, 10, 12, 10);
  grid->setVerticalSpacing(6);
  // Rows 0 to 2 hold a caption in column 0 and its value in column 1; the captions are marked with
  // N_ for translation.
  lblDeviceId = new QLabel(N_("Device Number"), pnlBody);
  lblTxtDeviceId = ValueLabel("lblTxtDeviceId", pnlBody);
  grid->addWidget(lblDeviceId, 0, 0);
  grid->addWidget(lblTxtDeviceId, 0, 1);
  lblSNR = new QLabel(N_("Serial(SNR)"), pnlBody);
  lblTxtSNR = ValueLabel("lblTxtSNR", pnlBody);
  grid->addWidget(lblSNR, 1, 0);
  grid->addWidget(lblTxtSNR, 1, 1);
  lblVersion = new QLabel(N_("Version"), pnlBody);
  lblTxtVersion = ValueLabel("lblTxtVersion", pnlBody);
  grid->addWidget(lblVersion, 2, 0);
  grid->addWidget(lblTxtVersion, 2, 1);
  clbAuthority = new QListWidget(pnlBody);
  clbAuthority->setObjectName(QStringLiteral("clbAuthority"));
  lblAuthority = new QLabel(N_("Authority  Information"), pnlBody);
  lblAuthority->setBuddy(clbAuthority);
  grid->addWidget(lblAuthority, 3, 0, 1, 2);
  grid->addWidget(clbAuthority, 4, 0, 1, 2);
  // Row 4 (the authorisation list) takes all spare height; lvPending is capped at 84 pixels below
  // it.
  grid->setRowStretch(4, 1);
  chkAllAuth = new QCheckBox(N_("Select All"), pnlBody);
  chkAllAuth->setObjectName(QStringLiteral("chkAllAuth"));
  grid->addWidget(chkAllAuth, 5, 0);
  btnWho = new QPushButton(N_("&Who may enter..."), pnlBody);
  btnWho->setObjectName(QStringLiteral("btnWho"));
  btnDelete = new QPushButton(N_("Delete"), pnlBody);
  btnDelete->setObjectName(QStringLiteral("btnDelete"));
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(btnWho);
  buttons->addWidget(btnDelete);
  grid->addLayout(buttons, 5, 1);
  lvPending = new QListWidget(pnlBody);
  lvPending->setObjectName(QStringLiteral("lvPending"));
  lvPending->setMaximumHeight(84);
  lvPending->setWordWrap(true);
  lblPending = new QLabel(N_("Pending removals"), pnlBody);
  lblPending->setObjectName(QStringLiteral("lblPending"));
  lblPending->setBuddy(lvPending);
  grid->addWidget(lblPending, 6, 0, 1, 2);
  grid->addWidget(lvPending, 7, 0, 1, 2);
  grid->setColumnStretch(1, 1);

  // Connected to clicked rather than toggled, so only a user's click sets every row; calling
  // setChecked from code leaves the rows alone.
  connect(chkAllAuth, &QCheckBox::clicked, this, [this] { chkAllAuthClick(); });
  connect(btnDelete, &QPushButton::clicked, this, [this] { btnDeleteClick(); });
  connect(btnWho, &QPushButton::clicked, this, [this] { btnWhoClick(); });
  FormCreate();
}

void TfrmShowDoor::ShowDoor(const TDoor& shown) {
  door = shown;
  lbl_title->setText(door.DName);
  lblTxtDeviceId->setText(QString::number(door.DeviceId));
  lblTxtSNR->setText(door.SNR);
  lblTxtVersion->setText(door.Version);
  FormActivate();
}

void TfrmShowDoor::changeEvent(QEvent* event) {
  TfrmShowBase::changeEvent(event);
  if (event->type() == QEvent::ActivationChange && isActiveWindow()) FormActivate();
}

// Both the list and regs are cleared before the load. If GetDoorRegs throws, both stay empty and
// row i still matches regs[i].
void TfrmShowDoor::FormActivate() {
  clbAuthority->clear();
  regs.clear();
  try {
    regs = TRegUserOperater().GetDoorRegs(door.Did);
  } catch (const std::exception&) {
    HintBox(_("Load door information error."));
  }
  for (const TRegUser& reg : regs) {
    auto* item = new QListWidgetItem(
        reg.UName + QStringLiteral(" [") + reg.CGroupName + QStringLiteral("]"), clbAuthority);
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    item->setCheckState(Qt::Unchecked);
  }
  ShowPendingRemovals();
}

void TfrmShowDoor::ShowPendingRemovals() {
  lvPending->clear();
  try {
    for (const TRevocation& r : TRevocationOp().PendingForDevice(door.DeviceId)) {
      // Each removal takes two lines: the first 16 characters of QueuedAt, the user's name and
      // UID, then the reason text after a newline. The list wraps words to fit.
      lvPending->addItem(r.QueuedAt.left(16) + QStringLiteral("  ") + r.UName +
                         QStringLiteral(" (") + r.UID + QStringLiteral(")\n  ") +
                         RevocationReasonText(r.Reason));
    }
  } catch (const std::exception&) {
    HintBox(_("Load revocations error."));
  }
}

void TfrmShowDoor::chkAllAuthClick() {
  const Qt::CheckState state = chkAllAuth->isChecked() ? Qt::Checked : Qt::Unchecked;
  for (int i = 0; i < clbAuthority->count(); ++i) clbAuthority->item(i)->setCheckState(state);
}

// The loop is bounded by both counts, so a row without a matching record is never read from regs.
// The list is reloaded only when RemoveAuthorization reports success; otherwise the ticks stay as
// they were.
void TfrmShowDoor::btnDeleteClick() {
  std::vector<TRegUser> ticked;
  for (int i = 0; i < clbAuthority->count() && i < static_cast<int>(regs.size()); ++i)
    if (clbAuthority->item(i)->checkState() == Qt::Checked)
      ticked.push_back(regs[static_cast<size_t>(i)]);
  if (TRegUserOperater().RemoveAuthorization(ticked)) FormActivate();
}

void TfrmShowDoor::btnWhoClick() {
  try {
    // The dialog runs modally on the stack for the current moment; an exception from building it
    // is shown as a hint instead of escaping the slot.
    TfrmWhoMayEnter dialog(door, Now(), this);
    dialog.exec();
  } catch (const std::exception&) {
    HintBox(_("Load door information error."));
  }
}
