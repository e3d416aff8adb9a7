// The "Revocations" window of the tools page: the revocation ledger, pending entries first,
// then those the controllers confirmed, then those a verify showed gone; filtered by user,
// door and queueing date, and exported as CSV.
#pragma once

#include <vector>

#include "app/BaseSetFrm.h"
#include "model/bll_Revocation.h"

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidget;

class TfrmRevocations : public TfrmBaseEdit {
  Q_OBJECT

 public:
  explicit TfrmRevocations(QWidget* parent = nullptr);

  QLabel* lblUser;
  QLineEdit* edtUser;
  QLabel* lblDoor;
  QComboBox* cmbDoor;
  QCheckBox* chkFrom;
  QDateEdit* dtpFrom;
  QCheckBox* chkTo;
  QDateEdit* dtpTo;
  QCheckBox* chkPending;
  QTreeWidget* lvLedger;
  QLabel* lblCount;
  QPushButton* btnExport;

  // The filter the controls describe.
  TRevocationFilter Filter() const;
  // The entries shown, in list order.
  const std::vector<TRevocation>& Shown() const { return shown; }

 public slots:
  // Reads the ledger again with the current filter.
  void Reload();
  // Asks for a file name, then ExportTo.
  void btnExportClick();
  // Writes the shown entries as CSV; a failure is shown. True when written.
  bool ExportTo(const QString& fileName);
  void btnOKClick() override;

 private:
  void LoadDoors();
  std::vector<TRevocation> shown;
};
