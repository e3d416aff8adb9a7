/*
 * Builds the main window from a menu bar and four page frames stacked in one fixed-width client
 * area, with only one page visible at a time. Each menu item calls ShowPage, which hides all
 * pages, re-applies the captions, then shows and loads the chosen page and its help file. The
 * window registers itself as the instance returned by Instance() and filters the events of the
 * whole application, so that keys and right clicks aimed at the help views are dropped. The height
 * is fitted to the tallest help page. Closing stores the position and closes the current serial
 * port.
 */
#include "app/MainFrm.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QLayout>
#include <QLineEdit>
#include <QMenuBar>
#include <QMouseEvent>
#include <QScreen>
#include <QTextDocument>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <QtMath>

#include "app/FormTranslation.h"
#include "app/HelpView.h"
#include "app/InfoWindows.h"
#include "base/Translation.h"
#include "base/u_Function.h"
#include "comm/u_MjComm.h"
#include "data/bll_SerialPort.h"
#include "data/bll_Tool.h"
#include "screens/DoorFram.h"
#include "screens/LimitFram.h"
#include "screens/ToolFram.h"
#include "screens/UserFram.h"

namespace {

// Set by the constructor and cleared by the destructor only while it still points at that window.
TfrmMain* theMainWindow = nullptr;

// The client width never changes; the height is the least the client gets, and FitHelpPages may
// raise it.
constexpr int kClientWidth = 602;
constexpr int kClientHeight = 515;

}  // namespace

TfrmMain::TfrmMain(QWidget* parent)
    : QMainWindow(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                              Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      infoWindows(std::make_unique<TInfoWindows>(this)) {
  setObjectName(QStringLiteral("frmMain"));
  setWindowTitle(N_("Gatewarden -KV60"));

  MainMenu1 = menuBar();
  MainMenu1->setObjectName(QStringLiteral("MainMenu1"));
  auto addItem = [this](const QString& caption, const char* name) {
    QAction* item = MainMenu1->addAction(caption);
    item->setObjectName(QLatin1String(name));
    return item;
  };
  mnu_user = addItem(N_("User"), "mnu_user");
  mnu_door = addItem(N_("Door"), "mnu_door");
  mnu_time = addItem(N_("Timeset"), "mnu_time");
  mnu_tools = addItem(N_("Tools"), "mnu_tools");
  mnu_pass = addItem(N_("Password"), "mnu_pass");
  mnu_pass->setVisible(false);
  mnu_help = addItem(N_("Help"), "mnu_help");
  mnu_help->setVisible(false);

  auto* client = new QWidget(this);
  client->setObjectName(QStringLiteral("pnlClient"));
  auto* pages = new QVBoxLayout(client);
  pages->setContentsMargins(0, 0, 0, 0);
  framUserMain = new TframUser(client);
  framUserMain->setObjectName(QStringLiteral("framUserMain"));
  // Lets several users be selected at once in the user tree.
  framUserMain->tvUser->setSelectionMode(QAbstractItemView::ExtendedSelection);
  framDoor1 = new TframDoor(client);
  framDoor1->setObjectName(QStringLiteral("framDoor1"));
  framLimit = new TframLimit(client);
  framLimit->setObjectName(QStringLiteral("framLimit"));
  framTool = new TframTool(client);
  framTool->setObjectName(QStringLiteral("framTool"));
  // All four pages start hidden in one vertical layout; a layout gives hidden widgets no room, so
  // the one page shown fills the client.
  for (QWidget* page : {static_cast<QWidget*>(framUserMain), static_cast<QWidget*>(framDoor1),
                        static_cast<QWidget*>(framLimit), static_cast<QWidget*>(framTool)}) {
    page->hide();
    pages->addWidget(page);
  }
  client->setFixedSize(kClientWidth, kClientHeight);
  setCentralWidget(client);

  connect(mnu_user, &QAction::triggered, this, &TfrmMain::mnu_userClick);
  connect(mnu_door, &QAction::triggered, this, &TfrmMain::mnu_doorClick);
  connect(mnu_time, &QAction::triggered, this, &TfrmMain::mnu_timeClick);
  connect(mnu_tools, &QAction::triggered, this, &TfrmMain::mnu_toolsClick);
  connect(mnu_pass, &QAction::triggered, this, &TfrmMain::mnu_passClick);
  connect(mnu_help, &QAction::triggered, this, &TfrmMain::mnu_helpClick);
  // When the tool page's configuration closes, the captions are re-applied, the height is fitted
  // again to the help pages and the tool page is shown anew.
  connect(framTool, &TframTool::ConfigurationClosed, this, [this] {
    Retranslate();
    FitHelpPages();
    mnu_toolsClick();
  });

  theMainWindow = this;
  // A filter on the application sees the events of every object, not only this window's; the
  // destructor removes it again.
  qApp->installEventFilter(this);
  // Runs last, once the menu and every page with its help view exist, because FitHelpPages
  // measures all four help views.
  FormCreate();
}

TfrmMain::~TfrmMain() {
  qApp->removeEventFilter(this);
  if (theMainWindow == this) theMainWindow = nullptr;
}

TfrmMain* TfrmMain::Instance() {
  return theMainWindow;
}

void TfrmMain::FormCreate() {
  Retranslate();
  FitHelpPages();
  RestoreWindowPosition(this);
}

void TfrmMain::Retranslate() {
  gw::TranslateForm(this);
}

QWidget* TfrmMain::PageFrame(TPage page) const {
  switch (page) {
    case TPage::User:
      return framUserMain;
    case TPage::Door:
      return framDoor1;
    case TPage::Limit:
      return framLimit;
    case TPage::Tool:
      // Tool falls out of the switch to the final return, so framTool is returned for it.
      break;
  }
  return framTool;
}

void TfrmMain::HidePages() {
  for (TPage page : {TPage::User, TPage::Door, TPage::Limit, TPage::Tool}) PageFrame(page)->hide();
  // The captions are re-applied at every change of page.
  Retranslate();
}

void TfrmMain::ShowPage(TPage page) {
  HidePages();
  PageFrame(page)->show();
  currentPage = page;
  switch (page) {
    case TPage::User: {
      QTreeWidget* tree = framUserMain->tvUser;
      // The tree's "Tag" property is 1 while the search box is cleared and while the prompt is
      // written, and 0 while LoadTree runs with the emptied box; it ends at 0.
      tree->setProperty("Tag", 1);
      framUserMain->edtSearch->clear();
      tree->setProperty("Tag", 0);
      framUserMain->LoadTree(framUserMain->edtSearch);
      tree->setProperty("Tag", 1);
      framUserMain->edtSearch->setText(_("Search ..."));
      framUserMain->edtSearch->setCursorPosition(0);  // the prompt reads from its start
      tree->setProperty("Tag", 0);
      break;
    }
    case TPage::Door:
      framDoor1->LoadDoorTree();
      break;
    case TPage::Limit:
      framLimit->LoadLimitTree();
      break;
    case TPage::Tool:
      framTool->Retranslate();
      break;
  }
  ShowHelp(page);
}

THelpView* TfrmMain::HelpView(TPage page) const {
  switch (page) {
    case TPage::User:
      return framUserMain->wbUser;
    case TPage::Door:
      return framDoor1->wbDoor;
    case TPage::Limit:
      return framLimit->wbLimit;
    case TPage::Tool:
      break;
  }
  return framTool->wbTool;
}

void TfrmMain::ShowHelp(TPage page) {
  // The array is indexed by the page's enum value (User 0, Door 1, Limit 2, Tool 3), so its order
  // must follow the enum. Each name goes through _() so that a catalogue can give another file per
  // language; Door, for example, opens AppPath + "html" + separator + the translated
  // "Door_en.htm".
  const char* const files[] = {"User_en.htm", "Door_en.htm", "Limit_en.htm", "Tool_en.htm"};
  HelpView(page)->Navigate(AppPath + QStringLiteral("html") + QDir::separator() +
                           _(files[static_cast<int>(page)]));
}

void TfrmMain::FitHelpPages() {
  // The help views have no scroll bars: the pages grow to the tallest help page of the
  // language, up to what the screen offers.
  int height = kClientHeight;
  // Each help page is loaded and laid out at its view's width, then measured with the page frame's
  // top and bottom margins plus 2; for a 600 px document and margins of 4 and 4 that is 610, which
  // beats 515.
  for (TPage page : {TPage::User, TPage::Door, TPage::Limit, TPage::Tool}) {
    THelpView* view = HelpView(page);
    ShowHelp(page);
    view->document()->setTextWidth(view->width());
    const QMargins margins = PageFrame(page)->layout()->contentsMargins();
    const int needed =
        qCeil(view->document()->size().height()) + margins.top() + margins.bottom() + 2;
    height = qMax(height, needed);
  }
  const int menu = MainMenu1->sizeHint().height();
  if (const QScreen* screen = QGuiApplication::primaryScreen())
    height = qMin(height, qMax(kClientHeight, screen->availableGeometry().height() - menu - 40));
  centralWidget()->setFixedSize(kClientWidth, height);
  // The window's fixed height is the client's height plus the menu bar's.
  setFixedSize(kClientWidth, height + menu);
}

void TfrmMain::mnu_userClick() {
  ShowPage(TPage::User);
}
void TfrmMain::mnu_doorClick() {
  ShowPage(TPage::Door);
}
void TfrmMain::mnu_timeClick() {
  ShowPage(TPage::Limit);
}
void TfrmMain::mnu_toolsClick() {
  ShowPage(TPage::Tool);
}
void TfrmMain::mnu_passClick() {}
void TfrmMain::mnu_helpClick() {}

void TfrmMain::framUserMainpmmSetUserClick() {
  framUserMain->pmmSetUserClick();
}
void TfrmMain::framUserMaintlbbIssueCardClick() {
  framUserMain->tlbbIssueCardClick();
}

// KeyPress and ContextMenu are always candidates for blocking; mouse presses and double clicks
// only with the right button. A candidate is swallowed only when its target is one of the four
// help views or a widget inside one; every other event returns false and goes on.
bool TfrmMain::eventMainMessage(QObject* target, QEvent* event) {
  bool blocked = false;
  switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::ContextMenu:
      blocked = true;
      break;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
      blocked = static_cast<QMouseEvent*>(event)->button() == Qt::RightButton;
      break;
    default:
      break;
  }
  if (!blocked || !target->isWidgetType()) return false;
  auto* widget = static_cast<QWidget*>(target);
  for (QWidget* view :
       {static_cast<QWidget*>(framTool->wbTool), static_cast<QWidget*>(framLimit->wbLimit),
        static_cast<QWidget*>(framDoor1->wbDoor), static_cast<QWidget*>(framUserMain->wbUser)}) {
    // isAncestorOf also catches events aimed at the view's child widgets.
    if (widget == view || view->isAncestorOf(widget)) return true;
  }
  return false;
}

bool TfrmMain::eventFilter(QObject* watched, QEvent* event) {
  if (eventMainMessage(watched, event)) return true;
  return QMainWindow::eventFilter(watched, event);
}

void TfrmMain::showEvent(QShowEvent* event) {
  QMainWindow::showEvent(event);
  // Spontaneous show events come from the window system; only a show made by the program opens the
  // user page.
  if (!event->spontaneous()) mnu_userClick();  // FormShow
}

void TfrmMain::FormClose() {
  // The position is saved outside the try, before the port is touched.
  TToolOp().SaveWindowPosition(x(), y());
  try {
    // LoadCurrentComPort sets CurrentComPort; the port is closed only when it is open.
    LoadCurrentComPort();
    if (IsPortOpen(CurrentComPort)) ClosePort(CurrentComPort);
  } catch (const std::exception&) {
    // A port setting that is no number names no port that could be open.
  }
}

void TfrmMain::closeEvent(QCloseEvent* event) {
  // FormClose runs on every close event, before the base class handles it.
  FormClose();
  QMainWindow::closeEvent(event);
}

// Centres the frame in the available area with integer division: for 1920 x 1040 at (0, 0) and a
// 602 x 560 frame the point is (659, 240). With no screen the point is (0, 0).
QPoint TfrmMain::DesignedPosition(const QSize& frameSize) {
  const QScreen* screen = QGuiApplication::primaryScreen();
  if (!screen) return QPoint(0, 0);
  const QRect area = screen->availableGeometry();
  return area.topLeft() +
         QPoint((area.width() - frameSize.width()) / 2, (area.height() - frameSize.height()) / 2);
}

void RestoreWindowPosition(QWidget* form) {
  // The designed position is taken first and stays whenever ReadWindowPosition returns false or
  // throws.
  form->move(TfrmMain::DesignedPosition(form->frameGeometry().size()));
  try {
    int left = -1;
    int top = -1;
    // Without a stored position (the first start) the window stays centred.
    if (TToolOp().ReadWindowPosition(left, top)) form->move(left, top);
  } catch (const std::exception&) {
    // An unreadable position leaves the window where it was designed to be.
  }
}
