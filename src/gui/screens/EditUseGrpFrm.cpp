/*
 * Dialog that shows a user group's name and lets the operator tick which users belong to it. Users
 * are loaded once in the constructor, and each user's InGroup records whether its UGrpId matched
 * the group at that moment. On OK, only users whose tick differs from that state are moved, in the
 * same transaction as any rename. After a successful save the user page's tree is reloaded before
 * the dialog closes.
 */
#include "screens/EditUseGrpFrm.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QVBoxLayout>

#include "base/Translation.h"
#include "base/u_Function.h"
#include "model/bll_User.h"
#include "screens/UserFram.h"

TfrmEditUseGrp::TfrmEditUseGrp(const TUserGrp& group, TframUser* page, QWidget* parent)
    : TfrmBaseEdit(parent), Group(group), page(page) {
  setObjectName(QStringLiteral("frmEditUseGrp"));
  setWindowTitle(N_("Edit User Group"));
  lblHint->setText(N_("Current User Group:"));
  edtUserGrpName = new QLineEdit(this);
  edtUserGrpName->setObjectName(QStringLiteral("edtUserGrpName"));
  edtUserGrpName->setMaxLength(20);
  edtUserGrpName->setReadOnly(true);
  edtUserGrpName->setAccessibleName(QStringLiteral("Current User Group"));
  lblHint->setBuddy(edtUserGrpName);
  edtUserGrpName->setMaximumWidth(180);
  // Beside the hint in the top band.
  qobject_cast<QBoxLayout*>(lblHint->parentWidget()->layout())->insertWidget(1, edtUserGrpName);
  auto* layout = new QVBoxLayout(pnlInfo);
  clbUsers = new QListWidget(pnlInfo);
  clbUsers->setObjectName(QStringLiteral("clbUsers"));
  clbUsers->setAccessibleName(QStringLiteral("Users"));
  clbUsers->setFlow(QListView::TopToBottom);
  clbUsers->setWrapping(true);
  clbUsers->setResizeMode(QListView::Adjust);
  clbUsers->setGridSize(QSize(210, 22));
  layout->addWidget(clbUsers, 1);
  FormCreate();
  SetClientSize(480, 380);
  LoadUsers();
}

void TfrmEditUseGrp::LoadUsers() {
  edtUserGrpName->setText(Group.UGrpName);
  clbUsers->clear();
  try {
    Users = TUserOperater().GetUsers();
  } catch (const std::exception&) {
    // A failed load leaves the list empty, so OK then writes no membership changes.
    Users.clear();
  }
  for (TUserInfo& user : Users) {
    user.InGroup = user.UGrpId == Group.UGrpId ? 1 : 0;
    auto* row = new QListWidgetItem(
        user.UName + QStringLiteral("(") + user.UID + QStringLiteral(")"), clbUsers);
    row->setFlags(row->flags() | Qt::ItemIsUserCheckable);
    row->setCheckState(user.InGroup ? Qt::Checked : Qt::Unchecked);
  }
}

void TfrmEditUseGrp::btnOKClick() {
  TfrmBaseEdit::btnOKClick();
  const QString name = edtUserGrpName->text().trimmed();
  // An empty name is refused before the store is touched.
  if (name.isEmpty()) {
    HintBox(_("Please input user group name."));
    edtUserGrpName->setFocus();
    return;
  }
  try {
    TTransactionGuard transaction;  // the name and the members together
    TUGroupOperater groups;
    if (name != Group.UGrpName) {
      // The group's own id is excluded, so only another group's name counts as a clash.
      if (groups.GroupNameExists(name, Group.UGrpId)) {
        HintBox(_("Current user group name has already existed."));
        return;
      }
      groups.RenameGroup(TUserGrp{Group.UGrpId, name});
    }
    TUserOperater users;
    for (size_t i = 0; i < Users.size(); ++i) {
      const TUserInfo& user = Users[i];
      // Row i was built from Users[i] in LoadUsers, so the two indexes line up.
      const bool ticked = clbUsers->item(static_cast<int>(i))->checkState() == Qt::Checked;
      if (!user.InGroup && ticked)
        users.SetUserGroup(user.UKey, Group.UGrpId);
      else if (user.InGroup && !ticked)
        users.SetUserGroup(user.UKey, 0);
    }
    transaction.Commit();
  } catch (const std::exception&) {
    HintBox(_("operation failed."));
    return;
  }
  // The page is held through a QPointer, so a page that has already been destroyed is skipped.
  if (page) page->ReloadTree();
  accept();
}
