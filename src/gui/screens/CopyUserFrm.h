// "Copy User": stores a copy of a user under the next certificate ID in a chosen group, with
// a new name, optionally a card from the waiting list, and with or without the source user's
// authorisations ("All Information").
#pragma once

#include "app/BaseSetFrm.h"
#include "model/m_UserInfo.h"

class QCheckBox;
class QLineEdit;
class QToolButton;

class TfrmCopyUser : public TfrmBaseEdit {
  Q_OBJECT

 public:
  TfrmCopyUser(const TUserInfo& source, int targetGroupId, QWidget* parent = nullptr);

  QLabel* lblUName;
  QLineEdit* edtUFName;
  QLabel* Label1;
  QLineEdit* edtULName;
  QLabel* lblUCard;
  QLineEdit* edtUCard;
  QToolButton* btnSelCard;
  QToolButton* btnClear;
  QCheckBox* chkAllInfo;

  // The copy; after OK its UKey and UID are the stored copy's.
  TUserInfo SourceUser;
  int TargetGroupId = 0;

 public slots:
  void btnOKClick() override;
  void btnSelCardClick();
  void btnClearClick();
};

// The small flat buttons beside a card edit: choose from the waiting list, and clear.
QToolButton* CardButton(const QString& text, const char* name, QWidget* parent);
