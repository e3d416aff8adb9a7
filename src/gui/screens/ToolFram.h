// The tools page: a column of command buttons beside the page's help view.
#pragma once

#include <QFrame>
#include <QPointer>

class QToolButton;
class THelpView;
class TfrmMonitor;

class TframTool : public QFrame {
  Q_OBJECT

 public:
  explicit TframTool(QWidget* parent = nullptr);

  QToolButton* btn_CommSync;
  QToolButton* btn_CommQuery;
  QToolButton* btn_report;
  QToolButton* btn_config;
  QToolButton* sbPassword;
  QToolButton* btn_about;
  QToolButton* btn_backup;
  QToolButton* btn_revocations;
  QToolButton* btn_importUsers;
  QToolButton* btn_exportUsers;
  QToolButton* btn_monitor;
  THelpView* wbTool;

  // Translates the page's captions again (after a language change).
  void Retranslate();

 signals:
  // The configuration dialog has closed: the language may have changed.
  void ConfigurationClosed();

 public slots:
  void btn_CommSyncClick();
  void btn_CommQueryClick();
  void btn_reportClick();
  void btn_configClick();
  void sbPasswordClick();
  void btn_aboutClick();
  // Asks for the folder to back up into, then backs up.
  void btn_backupClick();
  void btn_revocationsClick();
  void btn_importUsersClick();
  void btn_exportUsersClick();
  // Opens the monitor beside the main window, or brings the open one forward.
  void btn_monitorClick();

 private:
  QPointer<TfrmMonitor> monitor;
};
