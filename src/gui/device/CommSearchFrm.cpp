/*
 * Builds and runs the read-back window: a door drop-down, one list page per kind of controller
 * parameter, and a progress bar that is handed to the base as progressBar. The doors are loaded
 * once at creation and kept in the same order as the combo items. On the first non-spontaneous
 * show the holiday-plan page is deleted, so that tab positions then line up with TSearchPage
 * values. A search passes the current page's position and the chosen door's device id to
 * TCommSearchEngine, which sends its rows back through Clear and AddRow into readList while the
 * read runs.
 */
#include "device/CommSearchFrm.h"

#include <QApplication>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QShowEvent>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "app/FormTranslation.h"
#include "app/u_FunctionWidgets.h"
#include "base/Translation.h"
#include "base/u_Function.h"
#include "comm/u_MjComm.h"
#include "device/CommSearch.h"
#include "device/ListColumns.h"
#include "model/bll_IOPort.h"
#include "model/bll_door.h"

TfrmCommSearch::TfrmCommSearch(QWidget* parent) : TfrmDeviceBase(parent) {
  setObjectName(QStringLiteral("frmCommSearch"));
  setWindowTitle(N_("Search"));
  lblHint->setText(N_("Read back the parameters a controller holds"));

  auto* layout = new QVBoxLayout(pnlInfo);
  layout->setContentsMargins(16, 10, 16, 10);
  layout->setSpacing(8);

  auto* top = new QHBoxLayout;
  lblDoorList = new QLabel(N_("Door List"), pnlInfo);
  lblDoorList->setObjectName(QStringLiteral("lblDoorList"));
  top->addWidget(lblDoorList);
  cmbDoor = new QComboBox(pnlInfo);
  cmbDoor->setObjectName(QStringLiteral("cmbDoor"));
  cmbDoor->setMinimumWidth(200);
  top->addWidget(cmbDoor);
  top->addStretch(1);
  lblSerialPort = SerialPortLabel(pnlInfo);
  top->addWidget(lblSerialPort);
  layout->addLayout(top);

  pcCtrlParam = new QTabWidget(pnlInfo);
  pcCtrlParam->setObjectName(QStringLiteral("pcCtrlParam"));
  pcCtrlParam->setDocumentMode(true);  // flat tabs
  // Pages are added in this order. Once the holiday-plan page is removed, position 0 is time zones
  // and 5 is output ports, and btnOKClick casts the tab position straight to TSearchPage.
  lvZone =
      AddPage(tbsZone, "tbsZone", "lvZone", N_("Time Zone"), SearchColumns(TSearchPage::TimeZones));
  lvWeekPlan = AddPage(tbsWeekPlan, "tbsWeekPlan", "lvWeekPlan", N_("Week Plan"),
                       SearchColumns(TSearchPage::WeekPlans));
  lvHoliday = AddPage(tbsHoliday, "tbsHoliday", "lvHoliday", N_("Holiday"),
                      SearchColumns(TSearchPage::Holidays));
  lvHolidayPlan = AddPage(tbsHolidayPlan, "tbsHolidayPlan", "lvHolidayPlan", N_("Holiday Plan"),
                          {N_("Plan Name"), N_("ID")});
  lvGroup = AddPage(tbsGroup, "tbsGroup", "lvGroup", N_("Control Group"),
                    SearchColumns(TSearchPage::ControlGroups));
  lvGroup->setColumnHidden(3, true);  // the holiday plan: kept, not shown
  lvInport = AddPage(tbsInport, "tbsInport", "lvInport", N_("Input Information"),
                     SearchColumns(TSearchPage::InPorts));
  lvOutport = AddPage(tbsOutport, "tbsOutport", "lvOutport", N_("Output Information"),
                      SearchColumns(TSearchPage::OutPorts));
  layout->addWidget(pcCtrlParam, 1);

  pbSearch = new QProgressBar(pnlInfo);
  pbSearch->setObjectName(QStringLiteral("pbSearch"));
  pbSearch->setTextVisible(false);
  pbSearch->setFixedHeight(16);
  layout->addWidget(pbSearch);
  progressBar = pbSearch;

  btnOK->setText(N_("&Search"));
  // Changing the page resets the progress bar to its minimum.
  connect(pcCtrlParam, &QTabWidget::currentChanged, this, [this] { pcCtrlParamChange(); });

  FormCreate();
  // Columns are fitted after FormCreate, when every list exists.
  for (QTreeWidget* list : findChildren<QTreeWidget*>()) FitColumnsToHeaders(list);
  SetClientSize(760, 480);
}

TfrmCommSearch::~TfrmCommSearch() {
  // FormClose is guarded, so the port is released only once even after done has run.
  FormClose();
}

QTreeWidget* TfrmCommSearch::AddPage(QWidget*& page, const char* pageName, const char* listName,
                                     const QString& caption, const QStringList& columns) {
  page = new QWidget(pcCtrlParam);
  page->setObjectName(QLatin1String(pageName));
  auto* pageLayout = new QVBoxLayout(page);
  pageLayout->setContentsMargins(0, 4, 0, 0);
  auto* list = new QTreeWidget(page);
  list->setObjectName(QLatin1String(listName));
  list->setAccessibleName(caption);  // the page's caption names its list
  list->setRootIsDecorated(false);
  list->setItemsExpandable(false);
  list->setUniformRowHeights(true);
  list->setSelectionMode(QAbstractItemView::SingleSelection);
  list->setSelectionBehavior(QAbstractItemView::SelectRows);
  list->setEditTriggers(QAbstractItemView::NoEditTriggers);
  list->setSortingEnabled(false);
  list->setHeaderLabels(columns);
  list->header()->setStretchLastSection(false);
  // Sections default to 84 pixels, and the last one does not stretch.
  list->header()->setDefaultSectionSize(84);
  pageLayout->addWidget(list);
  pcCtrlParam->addTab(page, caption);
  return list;
}

void TfrmCommSearch::FormCreate() {
  TfrmDeviceBase::FormCreate();
  LoadPortTexts();
  // Time-rule reads start at id 1.
  startId = 1;
  ShowSerialPort(lblSerialPort);
  try {
    doors = TDoorOp().GetDoors();
    for (const TDoor& door : doors) cmbDoor->addItem(door.DName);
    if (!doors.empty()) cmbDoor->setCurrentIndex(0);
  } catch (const std::exception&) {
    // When the doors cannot be read, the hint is shown and the window still opens.
    HintBox(_("Get door list error."));
  }
}

void TfrmCommSearch::FormActivate() {
  // Only the first activation removes the page; every call switches to the time-zone page.
  if (!activated) {
    activated = true;
    const int position = pcCtrlParam->indexOf(tbsHolidayPlan);
    if (position >= 0) pcCtrlParam->removeTab(position);
    delete tbsHolidayPlan;  // its list goes with it
    tbsHolidayPlan = nullptr;
    lvHolidayPlan = nullptr;
  }
  pcCtrlParam->setCurrentWidget(tbsZone);
}

void TfrmCommSearch::showEvent(QShowEvent* event) {
  TfrmDeviceBase::showEvent(event);
  // A non-spontaneous show comes from the program showing the window, not from the window system;
  // the first one activates it.
  if (!event->spontaneous() && !activated) FormActivate();
}

QTreeWidget* TfrmCommSearch::ListOfPage(int position) const {
  QWidget* page = pcCtrlParam->widget(position);
  // The list is found as a child of the page widget; a position out of range gives null.
  return page ? page->findChild<QTreeWidget*>() : nullptr;
}

void TfrmCommSearch::pcCtrlParamChange() {
  pbSearch->setValue(pbSearch->minimum());
}

void TfrmCommSearch::btnOKClick() {
  TfrmDeviceBase::btnOKClick();
  // The wait cursor holds until the method returns, on every path.
  TWaitCursor wait;
  const int position = pcCtrlParam->currentIndex();
  QTreeWidget* list = ListOfPage(position);
  TCommSearchEngine engine(*this);
  const int chosen = cmbDoor->currentIndex();
  // The chosen index must fall inside the loaded doors, since it picks from doors.
  if (chosen < 0 || chosen >= static_cast<int>(doors.size())) {
    HintBox(_("Choose a door first."));
    return;
  }
  // Before activation, the tab positions still include the holiday-plan page, so no read is made.
  if (!activated || !list) return;
  const int deviceId = doors[chosen].DeviceId;
  // The read goes on only when preparation reports Done.
  if (engine.Prepare(deviceId) != TSearchResult::Done) return;
  // Disabled while the read runs, enabled again however it ends.
  setEnabled(false);
  // readList routes the engine's Clear and AddRow calls to the list of the page being read;
  // outside a read they do nothing.
  readList = list;
  engine.Read(static_cast<TSearchPage>(position), deviceId, *this);
  readList = nullptr;
  setEnabled(true);
}

void TfrmCommSearch::Clear() {
  if (readList) readList->clear();
}

void TfrmCommSearch::AddRow(const QStringList& cells) {
  if (readList) readList->addTopLevelItem(new QTreeWidgetItem(cells));
}

void TfrmCommSearch::FormClose() {
  // Runs only once, whether it is reached from done or from the destructor.
  if (closed) return;
  closed = true;
  ClosePort(CurrentComPort);
  FreePortTexts();
}

void TfrmCommSearch::done(int result) {
  // The port is closed before the dialog ends.
  FormClose();
  TfrmDeviceBase::done(result);
}
