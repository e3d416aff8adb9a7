/*
 * Lists everyone who may pass one door at a chosen moment, together with how they pass and the
 * control group found for them. Reload asks the explainer for the door and the moment shown in the
 * edit. It refills the list and the count and keeps the answers in `passing`. Reload runs once at
 * construction and again on every change of the moment. Cancel is hidden and OK, relabelled Close,
 * simply accepts.
 */
#include "screens/WhoMayEnterFrm.h"

#include <QDateTimeEdit>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "app/FormTranslation.h"
#include "base/Translation.h"
#include "base/u_Function.h"
#include "screens/AccessExplainFrm.h"

TfrmWhoMayEnter::TfrmWhoMayEnter(const TDoor& shown, const QDateTime& at, QWidget* parent)
    : TfrmBaseEdit(parent), door(shown) {
  setObjectName(QStringLiteral("frmWhoMayEnter"));
  setWindowTitle(N_("Who may enter"));
  lblHint->setText(N_("Everyone who can pass this door at that moment, and how"));

  auto* layout = new QVBoxLayout(pnlInfo);
  layout->setContentsMargins(16, 10, 16, 10);
  layout->setSpacing(6);
  auto* row = new QHBoxLayout;
  dtpAt = MomentEdit(at, pnlInfo, lblAt);
  row->addWidget(lblAt);
  row->addWidget(dtpAt);
  row->addStretch(1);
  layout->addLayout(row);

  lblWho = new QLabel(pnlInfo);
  lblWho->setObjectName(QStringLiteral("lblWho"));
  gw::KeepUntranslated(lblWho);
  lblWho->setText(QStringLiteral("%1 (%2)").arg(door.DName).arg(door.DeviceId));
  lvWho = new QTreeWidget(pnlInfo);
  lvWho->setObjectName(QStringLiteral("lvWho"));
  lvWho->setRootIsDecorated(false);
  lvWho->setAlternatingRowColors(true);
  lvWho->setHeaderLabels({N_("Certificate ID"), N_("User Name"), N_("How"), N_("Control Group")});
  lvWho->setAccessibleName(N_("Who may enter"));
  lvWho->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
  lblWho->setBuddy(lvWho);
  layout->addWidget(lblWho);
  layout->addWidget(lvWho, 1);
  lblCount = new QLabel(pnlInfo);
  lblCount->setObjectName(QStringLiteral("lblCount"));
  gw::KeepUntranslated(lblCount);
  layout->addWidget(lblCount);

  btnOK->setText(N_("&Close"));
  btnCancel->hide();

  FormCreate();
  SetClientSize(520, 420);
  setTabOrder(dtpAt, lvWho);
  setTabOrder(lvWho, btnOK);
  Reload();
  // The connection is made after the first Reload, so that call is the only load during
  // construction.
  connect(dtpAt, &QDateTimeEdit::dateTimeChanged, this, &TfrmWhoMayEnter::Reload);
  dtpAt->setFocus();
}

void TfrmWhoMayEnter::Reload() {
  lvWho->clear();
  passing.clear();
  try {
    // If the query throws, `passing` stays empty, so the list is empty and the count reads 0.
    passing = explainer.Who(door, dtpAt->dateTime());
  } catch (const std::exception&) {
    HintBox(_("Load door information error."));
  }
  for (const TAccessAnswer& a : passing) {
    new QTreeWidgetItem(lvWho, {a.Person.User.UID, a.Person.User.UName, VerdictText(a.Verdict),
                                a.Day.GroupFound ? a.Day.Group.CGroupName : QString()});
  }
  lblCount->setText(_("%1 may pass").arg(passing.size()));
}

void TfrmWhoMayEnter::btnOKClick() {
  accept();
}
