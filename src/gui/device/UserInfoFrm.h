// The user card: a floating window beside the main window with one user's details and
// authorisations. "Check" asks the doors' controllers what they hold for the user (the
// authority check engine) and marks whether each agrees with the database; "Why?" explains
// what the stored rules say about the person at the selected door; "Add" and "Delete" change
// the authorisations. At most one exists at a time.
#pragma once

#include <QPointer>

#include "app/ShowBaseFrm.h"
#include "base/u_Progress.h"
#include "device/AuthorityCheck.h"
#include "model/m_UserInfo.h"

class QCheckBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;

class TfrmUserInfo : public TfrmShowBase,
                     public IDeviceLoopHost,
                     public IProgress,
                     public ICheckRows {
  Q_OBJECT

 public:
  // Columns of lvAuthority.
  enum { kDoor = 0, kStatus = 1, kAgrees = 2 };

  explicit TfrmUserInfo(QWidget* parent = nullptr);
  ~TfrmUserInfo() override;

  // Opens the card of `user` beside the main window, closing every information window first
  // (also an earlier card), and gives the focus back to `focusBack`. The window frees itself
  // when closed. "Load user information error." when it fails; nullptr then.
  static TfrmUserInfo* OpenFor(const TUserInfo& user, QWidget* focusBack = nullptr);
  // The card shown now, or nullptr.
  static TfrmUserInfo* Current();
  // Closes the card shown now, if any (a double click on a node that is no user).
  static void CloseCurrent();
  // The user of this key was changed or deleted elsewhere: its card, when shown, shows the user
  // as stored now, or closes when the user is gone.
  static void UserChanged(int userKey);

  QToolButton* SpeedButton1;  // the close button
  QLabel* Label2;
  QLabel* lblSerialPort;
  QLabel* lblUID;
  QLabel* lblTxtUID;
  QLabel* lblUName;
  QLabel* lblTxtUName;
  QLabel* lblUCard;
  QLabel* lblTxtUCard;
  QLabel* lblUSex;
  QLabel* lblTxtUsex;
  QLabel* lblUInvalidate;
  QLabel* lblTxtInvalidate;
  QLabel* lblUTel;
  QLabel* lblTxtUTel;
  QLabel* lblUserDefine1;
  QLabel* lblTxtUserDefine1;
  QLabel* lblUserDefine2;
  QLabel* lblTxtUserDefine2;
  QLabel* lblURemark;
  QPlainTextEdit* Memo1;
  QLabel* User;
  QTreeWidget* lvAuthority;  // a row per authorisation, its TRegUser as data
  QCheckBox* chkAllAuth;
  QPushButton* sbCheck;
  QPushButton* btnWhy;
  QPushButton* btnAdd;
  QPushButton* btnDelete;

  // The user's key, as text.
  QString UserKey() const { return userKey; }
  // Fills the value labels from the user; the list follows on FormShow.
  void ShowUser(const TUserInfo& user);
  // Places the window beside `mainWindow`: to its left, or to its right when there is no room.
  void PlaceBeside(const QWidget* mainWindow);
  // Lists the user's authorisations anew.
  void FormShow();
  // Reads the user afresh before acting on it: its details and authorisations are shown as
  // stored now, the ticks kept by authorisation. False when the user is gone: the card closes,
  // saying so when `tell`.
  bool Refresh(bool tell);

  // IDeviceLoopHost and IProgress of the check: the list repaints between two doors.
  void DoorStatus(int, const QString&) override {}
  IProgress& Progress() override { return *this; }
  void ProcessMessages() override;
  bool StopRequested() override { return false; }
  bool Ask(const QString& question) override;
  void SetRange(int, int) override {}
  void SetPosition(int) override {}
  void Repaint() override;
  // ICheckRows
  void RowChecked(int row, const TCheckAnswer& answer) override;

 public slots:
  void chkAllAuthClick();
  void sbCheckClick();
  // The explainer for the person at the selected door (the first when none is), now.
  void btnWhyClick();
  void btnAddClick();
  void btnDeleteClick();

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void FormCreate();
  std::vector<TCheckRow> Rows() const;

  TUserInfo shownUser;
  QString userKey;
  QString validUntil;
};
