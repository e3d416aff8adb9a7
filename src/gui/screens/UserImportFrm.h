// "Import users": reads a users file, lists what it would add, update and reject (with line,
// column and reason) and imports it in one transaction; with "Skip invalid rows" the valid
// rows are imported and the rejected ones written to a rejects file. Opened from the user
// page's group menu and from the tools page, beside the export of all users.
//
//   TfrmUserImport dialog(parent);
//   if (dialog.exec() == QDialog::Accepted) page->RefreshTree();
#pragma once

#include "app/BaseSetFrm.h"
#include "export/UserImport.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidget;

class TfrmUserImport : public TfrmBaseEdit {
  Q_OBJECT

 public:
  explicit TfrmUserImport(QWidget* parent = nullptr);

  QLineEdit* edtFile;
  QPushButton* btnBrowse;
  QPushButton* btnCheck;
  QTreeWidget* lvPlan;
  QLabel* lblSummary;
  QCheckBox* chkSkipInvalid;
  QLineEdit* edtRejects;

  // The plan last shown.
  const TImportPlan& Plan() const { return plan; }

 public slots:
  void btnBrowseClick();
  // Plans the file and shows the plan; changes nothing.
  void btnCheckClick();
  // Plans the file again and imports it; closes when imported.
  void btnOKClick() override;

 private:
  void ShowPlan();
  TImportPlan plan;
};

// Asks for a file name and writes every user to it; the outcome is shown.
void ExportAllUsers(QWidget* parent);
