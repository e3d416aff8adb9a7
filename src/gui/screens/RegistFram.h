// Authorising a user for doors: the "Beforehand Operation List" of pending authorisations,
// stored only when the holder's OK is pressed, and the frame TframRegist that prepares such
// rows for one user (in the dialog "User Authorize" and on the user dialog's last page).
#pragma once

#include <QFrame>
#include <QSet>
#include <QTreeWidget>
#include <functional>
#include <utility>
#include <vector>

#include "model/m_RegUser.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QToolButton;
class TRegUserOperater;

// The pending list, in report view: "User Name", "Door Name", "Control Parameter". Each row
// carries its TRegUser; a row whose RecordId is above 0 updates a stored authorisation and is
// drawn light green. It holds at most one row per user and door.
class TBeforehandList : public QTreeWidget {
  Q_OBJECT

 public:
  explicit TBeforehandList(QWidget* parent = nullptr);

  bool IsPending(int userKey, int doorId) const;
  // Adds a row for the user and door unless one is pending already; RecordId is looked up.
  // True when a row was added.
  bool AddPending(TRegUserOperater& regs, int userKey, const QString& userName, int doorId,
                  const QString& doorName, int controlGroupId, const QString& controlGroupName);
  std::vector<TRegUser> PendingRegs() const;
  void RemoveSelectedRows();
  void ClearRows();
  // Adds or updates every pending row, in list order, calling `stored` after each; no
  // transaction of its own, errors go to the caller.
  void Store(TRegUserOperater& regs, const std::function<void()>& stored = {}) const;

 private:
  QSet<std::pair<int, int>> pending;
};

// Fills the box with every control group (name, id as item data) and selects the first.
// Errors: "Load control parameter error.".
void LoadControlGroups(QComboBox* box);
// A flat arrow button of the pending list; `accessibleName` says what it does.
QToolButton* ArrowButton(Qt::ArrowType arrow, const char* name, const QString& accessibleName,
                         QWidget* parent);

class TframRegist : public QFrame {
  Q_OBJECT

 public:
  explicit TframRegist(QWidget* parent = nullptr);

  QLabel* Label3;
  QCheckBox* chkAllDoor;
  QTreeWidget* tvDoor;
  QLabel* Label2;
  QComboBox* cmbControl;
  QToolButton* btnAdd;
  QToolButton* btnDel;
  QLabel* Label4;
  TBeforehandList* lvBeforehand;

  // Set by the holder before Reload.
  int UserKey = 0;
  QString UserName;

  // The doors the user is not yet authorised for, and the control groups.
  void Reload();
  void LoadDoorTree();

 public slots:
  void btnAddClick();
  void btnDelClick();
  void chkAllDoorClick();
};
