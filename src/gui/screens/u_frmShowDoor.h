// The floating door view: a door's device number, serial number and version, and the users
// authorised for it; ticked authorisations can be deleted (their controller entries are queued
// for deletion at the next synchronisation), and the removals still waiting to reach the door.
// "Who may enter" lists everyone who can pass the door at a chosen moment.
#pragma once

#include <vector>

#include "app/ShowBaseFrm.h"
#include "model/m_Door.h"
#include "model/m_RegUser.h"

class QCheckBox;
class QLabel;
class QListWidget;
class QPushButton;

class TfrmShowDoor : public TfrmShowBase {
  Q_OBJECT

 public:
  explicit TfrmShowDoor(QWidget* parent = nullptr);

  // Shows the door (texts) and loads its authorisations.
  void ShowDoor(const TDoor& door);
  const TDoor& Door() const { return door; }

  QLabel* lblDeviceId;
  QLabel* lblTxtDeviceId;
  QLabel* lblSNR;
  QLabel* lblTxtSNR;
  QLabel* lblVersion;
  QLabel* lblTxtVersion;
  QLabel* lblAuthority;
  QListWidget* clbAuthority;  // row i shows Regs()[i]
  QCheckBox* chkAllAuth;
  QPushButton* btnWho;
  QPushButton* btnDelete;
  QLabel* lblPending;
  QListWidget* lvPending;  // the door's removals the controller has not confirmed yet

  const std::vector<TRegUser>& Regs() const { return regs; }

  // Reloads the authorisations.
  void FormActivate();

 public slots:
  void chkAllAuthClick();
  void btnDeleteClick();
  // Opens "Who may enter" for the door, now.
  void btnWhoClick();

 protected:
  void changeEvent(QEvent* event) override;

 private:
  void ShowPendingRemovals();
  TDoor door;
  std::vector<TRegUser> regs;
};
