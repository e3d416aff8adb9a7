/*
 * Builds the "Select Card" dialog, which lists waiting cards by card number and create time, and
 * returns the chosen number through ChooseWaitingCard. Clicking the create-time header flips
 * SortAscending and reloads the list from TCardOperater in that order. OK, the default button on
 * Enter, or a double click accepts only when a row is selected, and copies that row's number to
 * SelectedCard.
 */
#include "screens/SelCardFrm.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "app/FormTranslation.h"
#include "app/u_FunctionWidgets.h"
#include "base/Translation.h"
#include "base/u_Function.h"
#include "model/bll_Card.h"

TfrmSelCard::TfrmSelCard(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("frmSelCard"));
  setWindowTitle(N_("Select Card"));
  auto* layout = new QVBoxLayout(this);
  lblWaiting = new QLabel(N_("Waiting card list"), this);
  lblWaiting->setObjectName(QStringLiteral("lblWaiting"));
  lvWaitingCard = new QTreeWidget(this);
  lvWaitingCard->setObjectName(QStringLiteral("lvWaitingCard"));
  lvWaitingCard->setRootIsDecorated(false);
  lvWaitingCard->setEditTriggers(QAbstractItemView::NoEditTriggers);
  lvWaitingCard->setSelectionBehavior(QAbstractItemView::SelectRows);
  lvWaitingCard->setHeaderLabels({N_("Card No"), N_("Create Time")});
  lvWaitingCard->setColumnWidth(0, 88);
  lvWaitingCard->header()->setStretchLastSection(true);
  // The header must be clickable for the sort toggle to receive sectionClicked.
  lvWaitingCard->header()->setSectionsClickable(true);
  lblWaiting->setBuddy(lvWaitingCard);
  layout->addWidget(lblWaiting);
  layout->addWidget(lvWaitingCard, 1);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  btnOK = new QPushButton(N_("&OK"), this);
  btnOK->setObjectName(QStringLiteral("btnOK"));
  btnOK->setDefault(true);
  btnCancel = new QPushButton(N_("&Cancel"), this);
  btnCancel->setObjectName(QStringLiteral("btnCancel"));
  buttons->addWidget(btnOK);
  buttons->addWidget(btnCancel);
  layout->addLayout(buttons);

  connect(btnOK, &QPushButton::clicked, this, &TfrmSelCard::btnOKClick);
  connect(btnCancel, &QPushButton::clicked, this, &TfrmSelCard::btnCancelClick);
  // A double click on a row acts like OK.
  connect(lvWaitingCard, &QTreeWidget::itemDoubleClicked, this, &TfrmSelCard::btnOKClick);
  connect(lvWaitingCard->header(), &QHeaderView::sectionClicked, this,
          &TfrmSelCard::lvWaitingCardColumnClick);

  NameInputsByTheirLabels(this);
  gw::TranslateForm(this);
  resize(330, 360);
  LoadWaitingCards();
}

void TfrmSelCard::LoadWaitingCards() {
  lvWaitingCard->clear();
  try {
    // The order comes from the query through SortAscending; the widget itself does no sorting.
    for (const TCardInfo& card : TCardOperater().GetWaitingCards(SortAscending))
      new QTreeWidgetItem(lvWaitingCard, {card.CardNo, card.IssueTime});
    // The first row is made current, so OK can be pressed without a click.
    if (lvWaitingCard->topLevelItemCount() > 0)
      lvWaitingCard->setCurrentItem(lvWaitingCard->topLevelItem(0));
  } catch (const std::exception&) {
    HintBox(_("Load waiting card information error."));
  }
}

void TfrmSelCard::lvWaitingCardColumnClick(int column) {
  // Only the create-time column reorders the list; a click on the card column is ignored.
  if (column != 1) return;
  SortAscending = !SortAscending;
  LoadWaitingCards();
}

void TfrmSelCard::btnOKClick() {
  QTreeWidgetItem* row = lvWaitingCard->currentItem();
  // Without a selected current row, nothing happens and the dialog stays open.
  if (!row || !row->isSelected()) return;
  SelectedCard = row->text(0);
  accept();
}

void TfrmSelCard::btnCancelClick() {
  reject();
}

// Returns false and leaves `card` unchanged when the dialog is cancelled; otherwise sets `card` to
// the chosen card number.
bool ChooseWaitingCard(QWidget* parent, QString& card) {
  TfrmSelCard chooser(parent);
  if (chooser.exec() != QDialog::Accepted) return false;
  card = chooser.SelectedCard;
  return true;
}
