// "User Group ": adds user groups (one after another) or renames one. The mode is the tag of
// btnOK (property "Tag"): 0 add, 1 rename.
#pragma once

#include "app/BaseSetFrm.h"

class QLineEdit;
class TframUser;

class TfrmUserGrpSet : public TfrmBaseEdit {
  Q_OBJECT

 public:
  // `page` (may be null) is refreshed after changes.
  explicit TfrmUserGrpSet(TframUser* page, QWidget* parent = nullptr);

  QLabel* lblUGrpName;
  QLineEdit* edtUGrpName;

  int GroupId = 0;
  bool Added = false;

  void SetMode(int mode);

 public slots:
  void btnOKClick() override;
  void btnCancelClick() override;

 private:
  TframUser* page;
};
