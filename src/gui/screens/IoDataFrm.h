// The record report "Out In Record": filters, the grid of the matching event records (read as
// the grid scrolls), a chart of the records per day, and the exports to a workbook and to a
// text file. The query and the exports are the core's; this window only shows them.
#pragma once

#include <QDialog>
#include <functional>

#include "base/u_Progress.h"
#include "export/RecordExport.h"
#include "model/ReportCondition.h"

class QComboBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QTableView;
class QChartView;
class TRecordModel;
class TRecordReader;

class TfrmIoData : public QDialog, public IProgress {
  Q_OBJECT

 public:
  explicit TfrmIoData(QWidget* parent = nullptr);
  ~TfrmIoData() override;

  QPushButton* btnStat;
  QPushButton* btnExcel;
  QPushButton* btnText;
  QPushButton* btnWhy;  // enabled on a refused card's row
  QPushButton* btnClose;
  QProgressBar* pbExcel;
  QDateEdit* dtBeginDate;
  QDateEdit* dtEndDate;
  QComboBox* cmbUGrp;
  QComboBox* cmbUserName;
  QComboBox* cmdDGrp;
  QComboBox* cmdDoorName;
  QLineEdit* edtCardNo;
  QGroupBox* rbType;
  QRadioButton* rbCardRecord;
  QRadioButton* rbOtherRecord;
  QRadioButton* rbAllRecord;
  QRadioButton* rbOutAndIn;  // the direction buttons: hidden, "Out And In" chosen
  QRadioButton* rbOut;
  QRadioButton* rbIn;
  QTableView* gridIoData;
  QChartView* chartIoData;
  QLabel* lblRows;

  TRecordModel* Model() const { return model; }
  // The criteria lines and the condition of the last query.
  QStringList Criteria() const { return criteria; }
  QString Condition() const { return condition; }

  // Asks for the name of an export file (caption, filter); empty when cancelled. A save
  // dialog unless replaced (tests).
  std::function<QString(const QString&, const QString&)> AskFileName;

  // IProgress, on pbExcel
  void SetRange(int minimum, int maximum) override;
  void SetPosition(int position) override;
  void Repaint() override;
  void ProcessMessages() override;

 public slots:
  void cmbUGrpChange();
  void cmdDGrpChange();
  void btnStatClick();
  void btnExcelClick();
  void btnTextClick();
  // The access explainer for the person, door and moment of the current (refused) row.
  void btnWhyClick();
  void FormClose();

 protected:
  void done(int result) override;

 private:
  void FormCreate();
  QWidget* BuildFilters();
  TReportFilter FilterOfControls();
  void FitColumns();
  void ShowCounts();
  void UpdateChart();
  // The grid text of the current row in the column of `field`.
  QString CurrentText(int field) const;
  void UpdateWhy();
  // Runs one export of the last query's rows; `write` does the writing.
  void Export(const QString& fileName,
              const std::function<TExportResult(TRecordExport&, TRecordReader&, QString&)>& write);

  TRecordModel* model;
  QStringList criteria;
  QString condition;
  QString beginText, endText;
  bool queried = false;
  bool exporting = false;
  QWidget* pnlFilter = nullptr;
};
