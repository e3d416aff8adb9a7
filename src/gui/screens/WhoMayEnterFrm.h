// "Who may enter": every person who can pass one door at a chosen moment, and how, as the
// access explainer answers. Opened from the door view.
#pragma once

#include <QDateTime>
#include <vector>

#include "app/BaseSetFrm.h"
#include "model/AccessExplainer.h"

class QDateTimeEdit;
class QLabel;
class QTreeWidget;

class TfrmWhoMayEnter : public TfrmBaseEdit {
  Q_OBJECT

 public:
  enum { kUID = 0, kName = 1, kHow = 2, kGroup = 3 };

  TfrmWhoMayEnter(const TDoor& door, const QDateTime& at, QWidget* parent = nullptr);

  QLabel* lblAt;
  QDateTimeEdit* dtpAt;
  QLabel* lblWho;
  QTreeWidget* lvWho;
  QLabel* lblCount;

  const std::vector<TAccessAnswer>& Passing() const { return passing; }

 public slots:
  void Reload();
  void btnOKClick() override;

 private:
  TDoor door;
  TAccessExplainer explainer;
  std::vector<TAccessAnswer> passing;
};
