// Every window and dialog of the program, opened offscreen: each input the keyboard can reach
// says its caption over the accessibility interface and is reached by Tab; list headers show
// their captions whole.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTreeWidget>
#include <functional>
#include <memory>

#include "app/AboutFrm.h"
#include "app/Configuration.h"
#include "app/LoginFrm.h"
#include "app/MainFrm.h"
#include "app/SysPasswordFrm.h"
#include "app/u_FunctionWidgets.h"
#include "core/model/StoreFixture.h"
#include "device/CommSearchFrm.h"
#include "device/CommSyncFrm.h"
#include "device/DoorInfoFrm.h"
#include "device/IssueCardFrm.h"
#include "device/UserInfoFrm.h"
#include "model/bll_IOPort.h"
#include "screens/AccessExplainFrm.h"
#include "screens/AuthorizationFrm.h"
#include "screens/CopyDoorFrm.h"
#include "screens/CopyUserFrm.h"
#include "screens/DoorFram.h"
#include "screens/DoorGrpSetFrm.h"
#include "screens/EditDoorGroup.h"
#include "screens/EditUseGrpFrm.h"
#include "screens/EdtControlGroup.h"
#include "screens/EdtHoliday.h"
#include "screens/EdtTimeZone.h"
#include "screens/EdtWeek.h"
#include "screens/IOPortSetup.h"
#include "screens/InputFrm.h"
#include "screens/IoDataFrm.h"
#include "screens/LimitFram.h"
#include "screens/RegistFrm.h"
#include "screens/RevocationsFrm.h"
#include "screens/SelCardFrm.h"
#include "screens/ShowTimeRules.h"
#include "screens/UserFram.h"
#include "screens/UserGrpSetFrm.h"
#include "screens/UserSetFrm.h"
#include "screens/WhoMayEnterFrm.h"
#include "screens/u_frmShowDoor.h"

namespace {

// The input a focusable widget stands for: the editor inside a spin box or a combo box, and the
// tab bar of a page control, belong to their owner.
QWidget* Owner(QWidget* w) {
  QWidget* parent = w ? w->parentWidget() : nullptr;
  if (qobject_cast<QAbstractSpinBox*>(parent) || qobject_cast<QComboBox*>(parent) ||
      qobject_cast<QTabWidget*>(parent))
    return parent;
  return w;
}

QString Describe(const QWidget* w) {
  return QString::fromLatin1(w->metaObject()->className()) + QLatin1Char(' ') + w->objectName();
}

// The inputs of `window` the keyboard should reach: shown, enabled, taking focus by Tab.
QList<QWidget*> Inputs(QWidget* window) {
  QList<QWidget*> inputs;
  for (QWidget* w : window->findChildren<QWidget*>()) {
    if (w->window() != window || !w->isVisibleTo(window) || !w->isEnabled()) continue;
    if (!(w->focusPolicy() & Qt::TabFocus) || w->focusProxy()) continue;
    QWidget* input = Owner(w);
    if (!inputs.contains(input)) inputs << input;
  }
  return inputs;
}

QString AccessibleName(QWidget* w) {
  // A page control is announced by its tabs.
  if (auto* tabs = qobject_cast<QTabWidget*>(w)) return tabs->tabText(tabs->currentIndex());
  QAccessibleInterface* face = QAccessible::queryAccessibleInterface(w);
  if (!face) return QString();
  const QString name = face->text(QAccessible::Name).trimmed();
  if (!name.isEmpty()) return name;
  // A buddy label names the input by the "labelled by" relation screen readers follow.
  for (const auto& [label, relation] : face->relations(QAccessible::Label))
    if (!label->text(QAccessible::Name).trimmed().isEmpty())
      return label->text(QAccessible::Name).trimmed();
  return QString();
}

// The faults of the window as shown now, each "<input>: <fault>".
QStringList Faults(QWidget* window) {
  QStringList faults;
  const QList<QWidget*> inputs = Inputs(window);
  for (QWidget* input : inputs)
    if (AccessibleName(input).isEmpty()) faults << Describe(input) + ": no accessible name";

  // Tab from the first input round the window, twice over, noting every input reached.
  QList<QWidget*> reached;
  if (!inputs.isEmpty()) {
    inputs.first()->setFocus(Qt::TabFocusReason);
    for (int press = 0; press < 2 * inputs.size() + 2; ++press) {
      QWidget* focus = QApplication::focusWidget();
      if (!focus) break;
      reached << Owner(focus);
      QTest::keyClick(focus, Qt::Key_Tab);
    }
  }
  // Tab reaches one button of a group of radio buttons; the arrow keys move within the group.
  auto reachedGroup = [&reached](QWidget* input) {
    auto* radio = qobject_cast<QRadioButton*>(input);
    if (!radio || !radio->autoExclusive()) return false;
    for (QWidget* other : reached)
      if (qobject_cast<QRadioButton*>(other) && other->parentWidget() == radio->parentWidget())
        return true;
    return false;
  };
  for (QWidget* input : inputs)
    if (!reached.contains(input) && !reachedGroup(input))
      faults << Describe(input) + ": not reached by Tab";

  // Captions shown whole: a button narrower than its caption cuts it (buttons placed outside
  // the window on purpose aside).
  for (auto* button : window->findChildren<QAbstractButton*>()) {
    if (!button->isVisibleTo(window) || button->text().isEmpty() || button->geometry().right() < 0)
      continue;
    const QString caption = QString(button->text()).remove(QLatin1Char('&'));
    int needed = button->fontMetrics().horizontalAdvance(caption);
    if (!button->icon().isNull()) needed += button->iconSize().width();
    if (button->width() < needed)
      faults << Describe(button) + ": caption \"" + button->text() + "\" cut short";
  }
  for (auto* list : window->findChildren<QTreeWidget*>()) {
    if (!list->isVisibleTo(window) || list->isHeaderHidden()) continue;
    for (int c = 0; c < list->columnCount(); ++c) {
      if (list->isColumnHidden(c) || list->columnWidth(c) == 0) continue;
      if (list->columnWidth(c) < list->header()->sectionSizeHint(c))
        faults << Describe(list) + ": header \"" + list->headerItem()->text(c) + "\" cut short";
    }
  }
  return faults;
}

struct TWindowCase {
  const char* name;
  std::function<std::unique_ptr<QWidget>()> open;
  // Each view of the window worth checking (pages, tabs); none: the window as it opens.
  std::function<int(QWidget*)> views = [](QWidget*) { return 1; };
  std::function<void(QWidget*, int)> showView = [](QWidget*, int) {};
};

template <class W>
std::function<std::unique_ptr<QWidget>()> Make(std::function<W*()> make) {
  return [make] { return std::unique_ptr<QWidget>(make()); };
}

class KeyboardAccess : public StoreFixture {
 protected:
  void SetUp() override {
    StoreFixture::SetUp();
    LoadPortTexts();
    TUGroupOperater().AddGroup(TUserGrp{1, QStringLiteral("Staff")});
    AddDoor(1, 5, QStringLiteral("Front"));
    AddControlGroup(1, QStringLiteral("Always"));
    user = MakeUser(QStringLiteral("0001"), QStringLiteral("00012345"), "2099-12-31", 1);
    user.UKey = AddUser(QStringLiteral("0001"), QStringLiteral("00012345"), "2099-12-31", 1);
    AddReg(user.UKey, 1);
  }
  void TearDown() override {
    FreePortTexts();
    StoreFixture::TearDown();
  }
  TUserInfo user;
  TframUser userPage;
};

TEST_F(KeyboardAccess, EveryInputOfEveryWindowIsNamedAndReachedByTab) {
  auto tabs = [](QTabWidget* (*of)(QWidget*)) {
    return std::make_pair([of](QWidget* w) { return of(w)->count(); },
                          [of](QWidget* w, int i) { of(w)->setCurrentIndex(i); });
  };
  const auto doorTabs = tabs([](QWidget* w) { return static_cast<TfrmDoorInfo*>(w)->pc_main; });
  const auto searchTabs =
      tabs([](QWidget* w) { return static_cast<TfrmCommSearch*>(w)->pcCtrlParam; });
  TDoor door = MakeDoor(1, 5, QStringLiteral("Front"));

  const std::vector<TWindowCase> windows = {
      {"main window", [] { return std::make_unique<TfrmMain>(); }, [](QWidget*) { return 4; },
       [](QWidget* w, int i) {
         auto* main = static_cast<TfrmMain*>(w);
         const std::function<void()> pages[] = {
             [main] { main->mnu_userClick(); }, [main] { main->mnu_doorClick(); },
             [main] { main->mnu_timeClick(); }, [main] { main->mnu_toolsClick(); }};
         pages[i]();
       }},
      {"login", [] { return std::make_unique<TfrmLogin>(); }},
      {"configuration", [] { return std::make_unique<TfrmConfig>(); }},
      {"system password", [] { return std::make_unique<TfrmSysPassword>(); }},
      {"about", [] { return std::make_unique<TAboutBox>(); }},
      {"text prompt",
       [] {
         return std::make_unique<TInputTextDialog>(QStringLiteral("Define"),
                                                   QStringLiteral("Caption"), QString());
       }},
      {"synchronize", [] { return std::make_unique<TfrmCommSync>(); }},
      {"search", [] { return std::make_unique<TfrmCommSearch>(); }, searchTabs.first,
       searchTabs.second},
      {"door setup",
       [] {
         auto form = std::make_unique<TfrmDoorInfo>();
         form->CreateMode(0);
         return form;
       },
       doorTabs.first, doorTabs.second},
      {"card issuing", [] { return std::make_unique<TfrmIssueCard>(); }},
      {"user card",
       [this] {
         auto card = std::make_unique<TfrmUserInfo>();
         card->ShowUser(user);
         return card;
       }},
      {"door view",
       [door] {
         auto view = std::make_unique<TfrmShowDoor>();
         view->ShowDoor(door);
         return view;
       }},
      {"time zone viewer", [] { return std::make_unique<TfrmShowTimeZone>(); }},
      {"week plan viewer", [] { return std::make_unique<TfrmShowWeek>(nullptr); }},
      {"holiday viewer", [] { return std::make_unique<TfrmShowHoliday>(); }},
      {"control group viewer", [] { return std::make_unique<TfrmShowControlGroup>(); }},
      {"time zone editor", [] { return std::make_unique<TfrmEdtTimeZone>(); }},
      {"week plan editor", [] { return std::make_unique<TfrmEdtWeek>(); }},
      {"holiday editor", [] { return std::make_unique<TfrmEdtHoliday>(); }},
      {"control group editor", [] { return std::make_unique<TfrmEdtControlGroup>(); }},
      {"user group", [this] { return std::make_unique<TfrmUserGrpSet>(&userPage); }},
      {"user group members",
       [this] {
         return std::make_unique<TfrmEditUseGrp>(TUserGrp{1, QStringLiteral("Staff")}, &userPage);
       }},
      {"copy user", [this] { return std::make_unique<TfrmCopyUser>(user, 1); }},
      {"card chooser", [] { return std::make_unique<TfrmSelCard>(); }},
      {"user dialog",
       [this] {
         auto dialog = std::make_unique<TfrmUserSet>(&userPage);
         dialog->OpenForAdd(1);
         return dialog;
       },
       [](QWidget*) { return 3; },
       [](QWidget* w, int i) { static_cast<TfrmUserSet*>(w)->ShowWizardPage(i); }},
      {"user authorize", [this] { return std::make_unique<TfrmRegist>(user); }},
      {"user authorization", [] { return std::make_unique<TfrmAuthorization>(); }},
      {"door group", [] { return std::make_unique<TfrmDoorGrpSet>(); }},
      {"door group members",
       [] {
         return std::make_unique<TfrmEditDoorGroup>(TDoorGrp{0, QStringLiteral("Ungrouped")});
       }},
      {"copy door", [door] { return std::make_unique<TfrmCopyDoor>(door, 0); }},
      {"input ports",
       [] {
         auto dialog = std::make_unique<TfrmIOPortSetup>();
         dialog->SetPorts(TfrmIOPortSetup::InPorts, 1);
         return dialog;
       }},
      {"output ports",
       [] {
         auto dialog = std::make_unique<TfrmIOPortSetup>();
         dialog->SetPorts(TfrmIOPortSetup::OutPorts, 1);
         return dialog;
       }},
      {"user defined text", [] { return std::make_unique<TfrmInput>(); }},
      {"report", [] { return std::make_unique<TfrmIoData>(); }},
      {"revocations", [] { return std::make_unique<TfrmRevocations>(); }},
      {"who may enter",
       [door] {
         return std::make_unique<TfrmWhoMayEnter>(door, QDateTime(QDate(2024, 3, 4), QTime(9, 0)));
       }},
      {"why",
       [this] {
         return std::make_unique<TfrmAccessExplain>(user, 1,
                                                    QDateTime(QDate(2024, 3, 4), QTime(9, 0)));
       }},
  };
  for (const TWindowCase& c : windows) {
    SCOPED_TRACE(c.name);
    std::unique_ptr<QWidget> window = c.open();
    window->show();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    for (int view = 0; view < c.views(window.get()); ++view) {
      c.showView(window.get(), view);
      EXPECT_EQ(Faults(window.get()), QStringList()) << "view " << view;
    }
    window->hide();
  }
}

// The commands of the pages' trees sit in their context menus: the Menu key and Shift+F10 open
// the menu of the current node, as a right click on it does.
TEST_F(KeyboardAccess, TheMenuKeyOpensTheContextMenuOfTheCurrentNode) {
  TfrmMain main;
  main.show();
  main.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&main));
  struct Case {
    const char* page;
    std::function<void()> show;
    QTreeWidget* tree;
    QMenu* menu;
  };
  const Case cases[] = {
      {"user", [&main] { main.mnu_userClick(); }, main.framUserMain->tvUser,
       main.framUserMain->pmUserGrp},
      {"door", [&main] { main.mnu_doorClick(); }, main.framDoor1->tvDoor, main.framDoor1->popGroup},
      {"time rules", [&main] { main.mnu_timeClick(); }, main.framLimit->tvLimit,
       main.framLimit->popLimit},
  };
  for (const Case& c : cases) {
    for (auto [key, modifiers] :
         {std::pair{Qt::Key_Menu, Qt::KeyboardModifiers()},
          std::pair{Qt::Key_F10, Qt::KeyboardModifiers(Qt::ShiftModifier)}}) {
      SCOPED_TRACE(std::string(c.page) + (key == Qt::Key_Menu ? " Menu" : " Shift+F10"));
      c.show();
      c.tree->setFocus();
      QTest::keyClick(c.tree, Qt::Key_Home);
      ASSERT_NE(c.tree->currentItem(), nullptr);
      QTest::keyClick(main.windowHandle(), key, modifiers);
      EXPECT_TRUE(c.menu->isVisible());
      c.menu->hide();
    }
  }
}

// A floating window is opened with Enter, entered with F6, used and closed with Esc, and the
// page has the keyboard again.
TEST_F(KeyboardAccess, TheDoorViewIsOpenedUsedAndClosedFromTheKeyboard) {
  TfrmMain main;
  main.show();
  main.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&main));
  main.mnu_doorClick();
  QTreeWidget* tree = main.framDoor1->tvDoor;
  tree->setFocus();
  for (Qt::Key key : {Qt::Key_Home, Qt::Key_Right, Qt::Key_Down, Qt::Key_Return})
    QTest::keyClick(main.windowHandle(), key);
  QPointer<TfrmShowDoor> view = main.framDoor1->ShowDoorWindow();
  ASSERT_FALSE(view.isNull());
  EXPECT_EQ(view->lbl_title->text(), "Front");
  ASSERT_TRUE(QTest::qWaitForWindowActive(&main));  // the view leaves the keyboard in the tree
  EXPECT_EQ(QApplication::focusWidget(), tree);

  QTest::keyClick(main.windowHandle(), Qt::Key_F6);
  ASSERT_TRUE(QTest::qWaitForWindowActive(view));
  EXPECT_EQ(QApplication::focusWidget(), view->clbAuthority);
  for (Qt::Key key : {Qt::Key_Home, Qt::Key_Space}) QTest::keyClick(view->windowHandle(), key);
  for (int tab = 0; tab < 5 && QApplication::focusWidget() != view->btnDelete; ++tab)
    QTest::keyClick(view->windowHandle(), Qt::Key_Tab);
  ASSERT_EQ(QApplication::focusWidget(), view->btnDelete);
  messages.Answer(true);
  QTest::keyClick(view->windowHandle(), Qt::Key_Space);
  EXPECT_EQ(messages.questions, QStringList({"Are you sure delete?"}));
  EXPECT_EQ(Scalar("select count(*) from RegUser"), "0");

  QTest::keyClick(view->windowHandle(), Qt::Key_F6);  // back to the tree, and in again
  ASSERT_TRUE(QTest::qWaitForWindowActive(&main));
  EXPECT_EQ(QApplication::focusWidget(), tree);
  QTest::keyClick(main.windowHandle(), Qt::Key_F6);
  ASSERT_TRUE(QTest::qWaitForWindowActive(view));
  QTest::keyClick(view->windowHandle(), Qt::Key_Escape);
  EXPECT_TRUE(view.isNull() || !view->isVisible());
  ASSERT_TRUE(QTest::qWaitForWindowActive(&main));
  EXPECT_EQ(QApplication::focusWidget(), tree);
}

}  // namespace
