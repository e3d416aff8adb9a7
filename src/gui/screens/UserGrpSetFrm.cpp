/*
 * Builds the group name form and stores one group per OK: the name is trimmed and refused when
 * empty or already taken, then added (btnOK tag 0) or renamed (tag 1) through TUGroupOperater.
 * After an add the user may keep the dialog open for the next group, so Added records that
 * something was stored even if the dialog ends with Cancel.
 */
#include "screens/UserGrpSetFrm.h"

#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "base/Translation.h"
#include "base/u_Function.h"
#include "model/bll_User.h"
#include "screens/UserFram.h"

TfrmUserGrpSet::TfrmUserGrpSet(TframUser* page, QWidget* parent)
    : TfrmBaseEdit(parent), page(page) {
  setObjectName(QStringLiteral("frmUserGrpSet"));
  setWindowTitle(N_("User Group "));
  auto* form = new QFormLayout(pnlInfo);
  form->setContentsMargins(40, 30, 40, 20);
  lblUGrpName = new QLabel(N_("Group Name"), pnlInfo);
  lblUGrpName->setObjectName(QStringLiteral("lblUGrpName"));
  edtUGrpName = new QLineEdit(pnlInfo);
  edtUGrpName->setObjectName(QStringLiteral("edtUGrpName"));
  edtUGrpName->setMaxLength(20);
  edtUGrpName->setMinimumWidth(180);
  form->addRow(lblUGrpName, edtUGrpName);
  FormCreate();
  SetClientSize(380, 200);
  SetMode(0);
}

void TfrmUserGrpSet::SetMode(int mode) {
  btnOK->setProperty("Tag", mode);
}

void TfrmUserGrpSet::btnOKClick() {
  TfrmBaseEdit::btnOKClick();
  try {
    TUGroupOperater groups;
    const bool adding = btnOK->property("Tag").toInt() == 0;
    // Each OK in add mode draws a fresh id before the name is checked; in rename mode GroupId
    // stays the id of the group being renamed.
    if (adding) GroupId = groups.NextGroupId();
    const QString name = edtUGrpName->text().trimmed();
    // Writes the trimmed name back so the box shows exactly what is checked and stored.
    edtUGrpName->setText(name);
    if (name.isEmpty()) {
      HintBox(_("Please input user group name."));
      edtUGrpName->setFocus();
      return;
    }
    if (groups.GroupNameExists(name, GroupId)) {
      HintBox(_("Current user group has already existed."));
      return;
    }
    const TUserGrp group{GroupId, name};
    if (adding) {
      groups.AddGroup(group);
      // Choosing to continue keeps the dialog open with a new id and an empty box; Added makes a
      // later Cancel reload the page so the stored groups appear.
      if (HintYesNo(_("Add user group successfully.") + QStringLiteral("\r") +
                    _("Do you continue to adding?"))) {
        GroupId = groups.NextGroupId();
        edtUGrpName->clear();
        Added = true;
        return;
      }
      if (page) {
        // An add reloads the full tree, while a rename below uses RefreshTree, which keeps the
        // page's current search.
        page->ReloadTree();
        page->SelectNodeByText(name);
      }
    } else {
      groups.RenameGroup(group);
      if (page) {
        page->RefreshTree();
        page->SelectNodeByText(name);
      }
    }
    accept();
  } catch (const std::exception&) {
    HintBox(_("The operation error."));
  }
}

void TfrmUserGrpSet::btnCancelClick() {
  if (Added && page) page->ReloadTree();
  TfrmBaseEdit::btnCancelClick();
}
