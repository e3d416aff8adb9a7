// The user screens' tests: stores filled through StoreFixture, the page itself, and a way to
// act on the modal dialog a handler opens.
#pragma once

#include <QApplication>
#include <QTimer>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <functional>

#include "app/bll_TreeView.h"
#include "core/model/StoreFixture.h"
#include "model/bll_Card.h"
#include "model/bll_User.h"
#include "screens/UserFram.h"

class UserScreens : public StoreFixture {
 protected:
  void AddGroup(int id, const QString& name) { TUGroupOperater().AddGroup(TUserGrp{id, name}); }
  void AddWaitingCard(const QString& card) {
    TCardOperater().AddWaitingCardAt(card, QDateTime(QDate(2024, 1, 1), QTime(8, 0)));
  }

  // The captions of the page's top nodes, and of the children of top node `group`.
  static QStringList TopCaptions(QTreeWidget* tree) {
    QStringList captions;
    for (int i = 0; i < tree->topLevelItemCount(); ++i) captions << tree->topLevelItem(i)->text(0);
    return captions;
  }
  static QStringList ChildCaptions(QTreeWidgetItem* group) {
    QStringList captions;
    for (int i = 0; group && i < group->childCount(); ++i) captions << group->child(i)->text(0);
    return captions;
  }
  // The first node whose caption contains `text`, left unselected.
  static QTreeWidgetItem* Node(TframUser& page, const QString& text) {
    for (QTreeWidgetItemIterator it(page.tvUser); *it; ++it)
      if ((*it)->text(0).contains(text)) return *it;
    ADD_FAILURE() << text.toStdString();
    return nullptr;
  }
  // Selects the first node whose caption contains `text`; fails the test when none does.
  static QTreeWidgetItem* Select(TframUser& page, const QString& text) {
    page.tvUser->setCurrentItem(nullptr);
    page.SelectNodeByText(text);
    QTreeWidgetItem* node = page.tvUser->currentItem();
    EXPECT_TRUE(node) << text.toStdString();
    return node;
  }

  // Runs `act` on the modal dialog of type Dialog that the next handler opens; a dialog that
  // is still open afterwards is cancelled, so a test never hangs on it.
  template <class Dialog>
  static void OnNextDialog(std::function<void(Dialog*)> act) {
    QTimer::singleShot(0, [act] {
      auto* dialog = qobject_cast<Dialog*>(QApplication::activeModalWidget());
      if (!dialog) {
        ADD_FAILURE() << "no dialog of the expected kind";
        if (QWidget* other = QApplication::activeModalWidget()) other->close();
        return;
      }
      act(dialog);
      if (dialog->isVisible()) dialog->reject();
    });
  }
};
