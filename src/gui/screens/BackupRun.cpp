/*
 * Runs the backup engine behind a QProgressDialog. A private host class implements both the
 * engine's host interface and its progress interface on that dialog. Status text, range and
 * position go to the dialog, and StopRequested reports the Cancel button. The dialog exists only
 * for the run; the outcome's message is then shown in a hint box.
 */
#include "screens/BackupRun.h"

#include <QApplication>
#include <QProgressDialog>

#include "base/Translation.h"
#include "base/u_Function.h"

namespace {

class TBackupDialogHost : public IBackupHost, public IProgress {
 public:
  explicit TBackupDialogHost(QWidget* parent) : dialog(parent) {
    dialog.setObjectName(QStringLiteral("dlgBackup"));
    dialog.setWindowTitle(_("Backup"));
    dialog.setCancelButtonText(_("&Cancel"));
    dialog.setWindowModality(Qt::WindowModal);
    // The dialog appears at once and stays up at the maximum, neither closing nor resetting, while
    // the engine may still report status.
    dialog.setMinimumDuration(0);
    dialog.setMinimumWidth(420);
    dialog.setAutoClose(false);
    dialog.setAutoReset(false);
  }

  void Status(const QString& text) override {
    dialog.setLabelText(text);
    // Events are handled after each status, so the label repaints and a Cancel click is seen by
    // StopRequested.
    ProcessMessages();
  }
  IProgress& Progress() override { return *this; }
  bool StopRequested() override { return dialog.wasCanceled(); }

  void SetRange(int minimum, int maximum) override { dialog.setRange(minimum, maximum); }
  void SetPosition(int position) override { dialog.setValue(position); }
  void Repaint() override { dialog.repaint(); }
  void ProcessMessages() override { QApplication::processEvents(); }

 private:
  QProgressDialog dialog;
};

}  // namespace

TBackupOutcome RunBackupWithProgress(QWidget* parent, const QString& target) {
  TBackupOutcome outcome;
  {
    TBackupDialogHost host(parent);
    outcome = TBackupEngine(host).Backup(AppPath, target);
  }
  HintBox(outcome.Message);
  return outcome;
}
