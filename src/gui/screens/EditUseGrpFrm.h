// "Edit User Group": the group's name and, ticked, its members among all users. OK renames
// the group when its name changed and moves users in (ticked) or out to "Ungrouped Users".
#pragma once

#include <vector>

#include "app/BaseSetFrm.h"
#include "model/m_UserGrp.h"
#include "model/m_UserInfo.h"

class QLineEdit;
class QListWidget;
class TframUser;

class TfrmEditUseGrp : public TfrmBaseEdit {
  Q_OBJECT

 public:
  TfrmEditUseGrp(const TUserGrp& group, TframUser* page, QWidget* parent = nullptr);

  QLineEdit* edtUserGrpName;
  QListWidget* clbUsers;

  TUserGrp Group;
  std::vector<TUserInfo> Users;  // in the order listed; InGroup set when it opened

 public slots:
  void btnOKClick() override;

 private:
  void LoadUsers();
  TframUser* page;
};
