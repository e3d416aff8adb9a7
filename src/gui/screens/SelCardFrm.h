// "Select Card": chooses a card of the waiting list. The caller reads SelectedCard when the
// window ends with OK.
#pragma once

#include <QDialog>
#include <QString>

class QLabel;
class QPushButton;
class QTreeWidget;

class TfrmSelCard : public QDialog {
  Q_OBJECT

 public:
  explicit TfrmSelCard(QWidget* parent = nullptr);

  QLabel* lblWaiting;
  QTreeWidget* lvWaitingCard;
  QPushButton* btnOK;
  QPushButton* btnCancel;

  QString SelectedCard;
  bool SortAscending = false;

  void LoadWaitingCards();

 public slots:
  void btnOKClick();
  void btnCancelClick();
  void lvWaitingCardColumnClick(int column);
};

// Opens the chooser; true with the chosen card in `card` when it ended with OK.
bool ChooseWaitingCard(QWidget* parent, QString& card);
