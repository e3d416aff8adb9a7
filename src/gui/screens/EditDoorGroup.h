// "Edit Door Group": renames a door group and ticks which doors belong to it. A door taken out
// of the group becomes ungrouped.
#pragma once

#include <QPointer>
#include <vector>

#include "app/BaseSetFrm.h"
#include "model/m_Door.h"
#include "model/m_DoorGrp.h"

class QLabel;
class QLineEdit;
class QListWidget;
class TframDoor;

class TfrmEditDoorGroup : public TfrmBaseEdit {
  Q_OBJECT

 public:
  TfrmEditDoorGroup(const TDoorGrp& group, TframDoor* page = nullptr, QWidget* parent = nullptr);

  QLabel* lblGroup;
  QLineEdit* edt_doorgroupname;  // at most 20 characters
  QListWidget* clb_doors;        // row i shows Doors()[i], ticked when it is in the group

  const std::vector<TDoor>& Doors() const { return doors; }

  // Lists every door, ticked when it is in the group; runs when the dialog opens.
  void FormActivate();

 public slots:
  void btnOKClick() override;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  QPointer<TframDoor> page;
  TDoorGrp group;
  std::vector<TDoor> doors;
  bool activated = false;
};
