// "User ": adds users in a three-page wizard (basic information, card, first authorisations)
// that can go on adding one user after another, and modifies a user (basic page only, with
// the user's card line). The mode is the tag of btnOK (property "Tag"): 0 add, 1 modify.
//
//   TfrmUserSet dialog(page, parent);
//   dialog.OpenForAdd(groupId);  // or OpenForModify(user)
//   dialog.exec();
#pragma once

#include "app/BaseSetFrm.h"
#include "model/m_UserInfo.h"

class QButtonGroup;
class QComboBox;
class QDateEdit;
class QFrame;
class QLineEdit;
class QRadioButton;
class QTextEdit;
class QToolButton;
class TframRegist;
class TframUser;

class TfrmUserSet : public TfrmBaseEdit {
  Q_OBJECT

 public:
  // `page` (may be null) shows the stored users.
  explicit TfrmUserSet(TframUser* page, QWidget* parent = nullptr);

  QPushButton* btnPrevious;
  QPushButton* btnNext;

  QFrame* pnlInfo0;  // page 0: basic information
  QLineEdit* edtUID;
  QLineEdit* edtUFName;
  QLineEdit* edtULName;
  QComboBox* cmbUGrp;
  QLineEdit* edtUPsw;
  QButtonGroup* rgUSex;
  QRadioButton* rbMale;
  QRadioButton* rbFemale;
  QDateEdit* dtpUInvalidate;
  QLineEdit* edtUTel;
  QLabel* lblUserDefine1;
  QLineEdit* edtUserDefine1;
  QToolButton* sbUserDefine1;
  QLabel* lblUserDefine2;
  QLineEdit* edtUserDefine2;
  QToolButton* sbUserDefine2;
  QTextEdit* edtRemark;
  QFrame* pnlCandInfo;
  QLineEdit* edtEditUCard;
  QToolButton* btnEditSelCard;
  QToolButton* btnEditClear;

  QFrame* pnlCard;  // page 1
  QLineEdit* edtUCard;
  QToolButton* btnSelCard;
  QToolButton* btnClear;

  QFrame* pnlAuthorize;  // page 2
  TframRegist* framRegist1;

  int UserKey = 0;
  QString CardAtOpen;
  int PageIndex = 0;
  int PreparedKey = -1;
  QString LastUID;
  bool Added = false;
  // Modify mode: the user as it was opened.
  TUserInfo OpenedUser;

  // Add mode, proposing the group `groupId`; the opening steps run here, once.
  void OpenForAdd(int groupId);
  void OpenForModify(const TUserInfo& user);
  void ShowWizardPage(int n);

 public slots:
  void btnOKClick() override;
  void btnCancelClick() override;
  void btnNextClick();
  void btnPreviousClick();
  void btnSelCardClick();
  void btnClearClick();
  void btnEditSelCardClick();
  void btnEditClearClick();
  void sbUserDefine1Click();
  void sbUserDefine2Click();

 private:
  bool IsModify() const;
  void SelectGroup(int groupId);
  void PrepareAuthorizePage();
  bool BasicChecks();
  bool CardCheck();
  bool UIDCheck();
  void ClearFields();
  void Activate();
  TUserInfo BuildUser() const;
  void StoreNewUser(const TUserInfo& user);
  void StoreModifiedUser(const TUserInfo& user);
  void DefineCaption(int which);

  TframUser* page;
};
