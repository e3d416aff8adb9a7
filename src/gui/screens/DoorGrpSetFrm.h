// "Door Group ": creates door groups (the OK button's tag 0; after each one it offers to go on
// with the next) or renames one (tag 1). Closing refreshes the door page and selects the last
// group saved.
#pragma once

#include <QPointer>

#include "app/BaseSetFrm.h"

class QLabel;
class QLineEdit;
class TframDoor;

class TfrmDoorGrpSet : public TfrmBaseEdit {
  Q_OBJECT

 public:
  explicit TfrmDoorGrpSet(TframDoor* page = nullptr, QWidget* parent = nullptr);

  void CreateMode();
  void RenameMode(int groupId, const QString& name);

  QLabel* lblDGrpName;
  QLineEdit* edtDGrpName;  // at most 20 characters

  int GroupId() const { return groupId; }
  QString SavedName() const { return savedName; }

 public slots:
  void btnOKClick() override;

 protected:
  void done(int result) override;

 private:
  QPointer<TframDoor> page;
  int groupId = 0;
  QString savedName;
};
