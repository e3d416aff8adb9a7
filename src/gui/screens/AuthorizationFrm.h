// "User Authorization": authorises many users for many doors at once. Ticked users times
// ticked doors become pending rows; OK stores them all as one unit.
#pragma once

#include "app/BaseSetFrm.h"

class QCheckBox;
class QComboBox;
class QProgressBar;
class QToolButton;
class QTreeWidget;
class TBeforehandList;

class TfrmAuthorization : public TfrmBaseEdit {
  Q_OBJECT

 public:
  explicit TfrmAuthorization(QWidget* parent = nullptr);

  QLabel* Label1;
  QCheckBox* chkAllUser;
  QTreeWidget* tvUser;
  QLabel* Label3;
  QCheckBox* chkAllDoor;
  QTreeWidget* tvDoor;
  QLabel* Label2;
  QComboBox* cmbControl;
  QToolButton* btnAdd;
  QToolButton* btnDel;
  QLabel* Label4;
  TBeforehandList* lvBeforehand;
  QProgressBar* pb_pro;

  void LoadUserTree();
  void LoadDoorTree();

 public slots:
  void btnAddClick();
  void btnDelClick();
  void btnOKClick() override;
};
