// "User Authorize": authorises one user for doors the user cannot pass yet. Opened from the
// user page's "&Authorize" and from the user card window's "Add":
//
//   TfrmRegist dialog(user, parent);  // hint "UName(UID)", frame loaded for the user
//   if (dialog.exec() == QDialog::Accepted) ... reload what shows the user's authorisations
#pragma once

#include "app/BaseSetFrm.h"
#include "model/m_UserInfo.h"

class TframRegist;

class TfrmRegist : public TfrmBaseEdit {
  Q_OBJECT

 public:
  explicit TfrmRegist(const TUserInfo& user, QWidget* parent = nullptr);

  TframRegist* framRegist1;

 public slots:
  // Stores the pending rows as one unit; ends with OK, or says why it could not.
  void btnOKClick() override;
};
