/*
 * Shows the stored time rules as a tree with one branch for each of four kinds (day plans, week
 * plans, holidays and control parameters), each branch listing its records, next to a help view.
 * Actions create, edit and delete records through modal editors, and a context menu reuses three
 * items whose target action is chosen by the kind of the clicked node. Double-clicking a record
 * fills a viewer window for its kind. Each viewer is created once, kept, and placed beside the
 * host window. Database errors are caught and shown as a hint so they never leave a slot.
 */
#include "screens/LimitFram.h"

#include <QAction>
#include <QApplication>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QTreeWidget>

#include "app/HelpView.h"
#include "app/InfoWindows.h"
#include "app/bll_TreeView.h"
#include "base/Translation.h"
#include "base/u_Function.h"
#include "screens/EdtControlGroup.h"
#include "screens/EdtHoliday.h"
#include "screens/EdtTimeZone.h"
#include "screens/EdtWeek.h"
#include "screens/PageFrame.h"
#include "screens/ShowTimeRules.h"
#include "screens/WeekStrip.h"

namespace {

// Item data role that holds the branch kind. A branch header and its records carry the same kind,
// so only the presence of a parent tells a record from a header.
constexpr int KindRole = Qt::UserRole + 10;
// Indexes into the LimitImages list. Every record node uses these two, whatever its branch.
constexpr int kRecordImage = 7;
constexpr int kRecordSelectedImage = 8;

// The tree's images: one per branch kind (0, 1, 2, 4), a record (7) and a selected one (8).
QList<QIcon> LimitImages() {
  // Paints one icon on a 20×20 transparent pixmap with antialiasing and returns it as an icon.
  auto draw = [](const std::function<void(QPainter&)>& paint) {
    QPixmap pixmap(20, 20);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    paint(p);
    return QIcon(pixmap);
  };
  const QColor deep(24, 78, 112);
  const QIcon clock = draw([&](QPainter& p) {
    p.setPen(QPen(deep, 1.6));
    p.setBrush(Qt::white);
    p.drawEllipse(QRectF(2.5, 2.5, 15, 15));
    p.drawLine(QPointF(10, 10), QPointF(10, 5));
    p.drawLine(QPointF(10, 10), QPointF(14, 10));
  });
  const QIcon week = draw([&](QPainter& p) {
    p.setPen(QPen(deep, 1.2));
    p.setBrush(Qt::white);
    p.drawRect(QRectF(2.5, 4.5, 15, 13));
    // The seven day bars cycle through mode colours 1 to 4 by i % 4 + 1. For example, i = 0 gives
    // 1, i = 4 gives 1 again, and i = 6 gives 3.
    p.fillRect(QRectF(3, 5, 14, 3), deep);
    for (int i = 0; i < 7; ++i)
      p.fillRect(QRectF(3.5 + i * 2, 10, 1.4, 6), TWeekStrip::ModeColour(i % 4 + 1));
  });
  const QIcon holiday = draw([&](QPainter& p) {
    p.setPen(QPen(deep, 1.2));
    p.setBrush(Qt::white);
    p.drawRect(QRectF(2.5, 4.5, 15, 13));
    p.fillRect(QRectF(3, 5, 14, 3), QColor(196, 72, 64));
    p.setBrush(QColor(240, 166, 48));
    p.setPen(Qt::NoPen);
    p.drawEllipse(QRectF(7, 10, 6, 6));
  });
  const QIcon group = draw([&](QPainter& p) {
    p.setPen(QPen(deep, 1.4));
    p.setBrush(QColor(193, 217, 229));
    QPolygonF shield;
    shield << QPointF(10, 2) << QPointF(17, 5) << QPointF(16, 12) << QPointF(10, 18)
           << QPointF(4, 12) << QPointF(3, 5);
    p.drawPolygon(shield);
  });
  auto record = [&](const QColor& colour) {
    return draw([&](QPainter& p) {
      p.setPen(Qt::NoPen);
      p.setBrush(colour);
      p.drawEllipse(QRectF(6, 6, 8, 8));
    });
  };
  // The position in this list is the image index. Positions 3, 5 and 6 hold empty icons so that
  // the record icons land at 7 and 8.
  return {clock,
          week,
          holiday,
          QIcon(),
          group,
          QIcon(),
          QIcon(),
          record(QColor(58, 135, 181)),
          record(QColor(240, 166, 48))};
}

// Adds a branch: its caption followed by the record count, the records as its children.
template <class TRecord, class TStore, class TName>
void AddBranch(QTreeWidget* tree, const QString& caption, int kind, TName name) {
  // Reads all records of the kind at once from a default-built store. The count goes into the
  // caption: three holidays give "Holidays(3)".
  std::vector<TRecord> records;
  TStore().GetAll(records);
  auto* top = new QTreeWidgetItem(tree);
  top->setText(0, caption + QString::asprintf("(%d)", static_cast<int>(records.size())));
  top->setData(0, KindRole, kind);
  SetNodeImages(top, kind, kind);
  for (const TRecord& record : records) {
    auto* node = new QTreeWidgetItem(top);
    node->setText(0, name(record));
    node->setData(0, KindRole, kind);
    // The whole record is kept on the node, so later edit, delete and view actions use this copy
    // instead of reading the store again. This needs TRecord to be known to QVariant.
    node->setData(0, NodeDataRole, QVariant::fromValue(record));
    SetNodeImages(node, kRecordImage, kRecordSelectedImage);
  }
  // Every branch starts collapsed after each load.
  top->setExpanded(false);
}

// An editor prepared as the page's handlers open it.
void PrepareEditor(TfrmEdtTimeRule& editor, TframLimit* page, const QString& caption,
                   TfrmEdtTimeRule::TMode mode) {
  // The page is set before the caption and mode. Callers fill the name and record only after this
  // preparation.
  editor.SetPage(page);
  editor.setWindowTitle(caption);
  editor.SetMode(mode);
}

// Runs a handler that opens an editor: the editors read their lists as they are made, and a
// database error must not leave the slot (that would end the program).
template <class F>
void ReportingLoadErrors(F open) {
  try {
    open();
  } catch (const std::exception&) {
    HintBox(_("Load control parameters information error."));
  }
}

// Opens an empty editor in create mode. The caption comes from the action text through
// EditorCaption, so "&Create Day Plan" becomes "Create Day Plan".
template <class TEditor>
void CreateRecord(TframLimit* page, const QAction* action) {
  ReportingLoadErrors([&] {
    TEditor editor(page->window());
    editor.ClearRecord();
    PrepareEditor(editor, page, TframLimit::EditorCaption(action->text()),
                  TfrmEdtTimeRule::CreateMode);
    editor.exec();
  });
}

// Opens the editor of a stored record: its name in the editor's name box, the record kept for
// the save.
template <class TEditor, class TRecord>
void EditRecord(TframLimit* page, const QString& caption, const TRecord& record,
                QLineEdit* TEditor::*nameBox, const QString& name) {
  // The pointer-to-member picks the editor's name box, which lets one template serve the week,
  // holiday and control group editors.
  ReportingLoadErrors([&] {
    TEditor editor(page->window());
    PrepareEditor(editor, page, caption, TfrmEdtTimeRule::EditMode);
    (editor.*nameBox)->setText(name);
    editor.SetRecord(record);
    editor.exec();
  });
}

}  // namespace

TframLimit::TframLimit(QWidget* parent) : QFrame(parent) {
  // The tree takes all spare width. The help view stays at a fixed 320 pixels on its right.
  setObjectName(QStringLiteral("framLimit"));
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(0);
  tvLimit = new QTreeWidget(this);
  tvLimit->setObjectName(QStringLiteral("tvLimit"));
  tvLimit->setAccessibleName(N_("Timeset"));
  SetupPageTree(tvLimit);
  SetTreeImages(tvLimit, LimitImages());
  row->addWidget(tvLimit, 1);
  wbLimit = new THelpView(this);
  wbLimit->setObjectName(QStringLiteral("wbLimit"));
  wbLimit->setFixedWidth(320);
  row->addWidget(wbLimit);

  // These actions are not added to any menu here. The popup reaches them through the data that
  // PreparePopup assigns.
  actNewTimeZone =
      MakeAction(N_("&Create Day Plan"), "actNewTimeZone", &TframLimit::actNewTimeZoneExecute);
  actEditTimeZone =
      MakeAction(N_("&Edit Day Plan"), "actEditTimeZone", &TframLimit::actEditTimeZoneExecute);
  actDelTimeZone =
      MakeAction(N_("&Delete Day Plan"), "actDelTimeZone", &TframLimit::actDelTimeZoneExecute);
  actNewWeek = MakeAction(N_("&Create Week Plan"), "actNewWeek", &TframLimit::actNewWeekExecute);
  actEditWeek = MakeAction(N_("&Edit Week Plan"), "actEditWeek", &TframLimit::actEditWeekExecute);
  actDelWeek = MakeAction(N_("&Delete Week Plan"), "actDelWeek", &TframLimit::actDelWeekExecute);
  actNewHoliday =
      MakeAction(N_("&Create Holiday"), "actNewHoliday", &TframLimit::actNewHolidayExecute);
  actEditHoliday =
      MakeAction(N_("&Edit Holiday"), "actEditHoliday", &TframLimit::actEditHolidayExecute);
  actDelHoliday =
      MakeAction(N_("&Delete Holiday"), "actDelHoliday", &TframLimit::actDelHolidayExecute);
  actNewCGroup =
      MakeAction(N_("&Create Control Group"), "actNewCGroup", &TframLimit::actNewCGroupExecute);
  actEditCGroup =
      MakeAction(N_("&Edit Control Group"), "actEditCGroup", &TframLimit::actEditCGroupExecute);
  actDelCGroup =
      MakeAction(N_("&Delete Control Group"), "actDelCGroup", &TframLimit::actDelCGroupExecute);

  popLimit = new QMenu(this);
  popLimit->setObjectName(QStringLiteral("popLimit"));
  // Builds one popup item. Its trigger forwards to whichever action PreparePopup last stored in
  // its data.
  auto item = [this](const QString& caption, const char* name) {
    QAction* action = popLimit->addAction(caption);
    action->setObjectName(QLatin1String(name));
    // The item does what the action assigned to it does (see PreparePopup).
    connect(action, &QAction::triggered, this, [action] {
      // When the assigned action is null, as for edit or delete on a branch header, the item does
      // nothing.
      if (auto* assigned = action->data().value<QAction*>()) assigned->trigger();
    });
    return action;
  };
  NModify = item(N_("Edit"), "NModify");
  NDelete = item(N_("Delete"), "NDelete");
  N1 = popLimit->addSeparator();
  N1->setObjectName(QStringLiteral("N1"));
  NCreate = item(N_("Create"), "NCreate");

  connect(tvLimit, &QTreeWidget::customContextMenuRequested, this,
          &TframLimit::tvLimitContextPopup);
  connect(tvLimit, &QTreeWidget::itemDoubleClicked, this, &TframLimit::tvLimitDblClick);
  connect(wbLimit, &THelpView::DocumentComplete, this, &TframLimit::wbLimitDocumentComplete);
}

QAction* TframLimit::MakeAction(const QString& caption, const char* name,
                                void (TframLimit::*handler)()) {
  auto* action = new QAction(caption, this);
  action->setObjectName(QLatin1String(name));
  connect(action, &QAction::triggered, this, handler);
  return action;
}

// ---- the tree -----------------------------------------------------------------------------

void TframLimit::LoadLimitTree() {
  // Repaints are paused while the tree is rebuilt. They are turned back on even after an error,
  // because the catch sits inside. If a store throws, the branches already added stay and the
  // later ones are missing.
  tvLimit->setUpdatesEnabled(false);
  tvLimit->clear();
  try {
    AddBranch<TTimeZone, TTimeZoneOp>(tvLimit, _("Time Segments"), pkTimeZone,
                                      [](const TTimeZone& r) { return r.ZoneName; });
    AddBranch<TWeekScheme, TWeekSchemeOp>(tvLimit, _("Week Plans"), pkWeekScheme,
                                          [](const TWeekScheme& r) { return r.WkSchemeName; });
    AddBranch<THoliday, THolidayOp>(tvLimit, _("Holidays"), pkHoliday,
                                    [](const THoliday& r) { return r.HolidayName; });
    AddBranch<TControlGroup, TControlGroupOp>(tvLimit, _("Control Parameters"), pkControlGroup,
                                              [](const TControlGroup& r) { return r.CGroupName; });
  } catch (const std::exception&) {
    HintBox(_("Load control parameters information error."));
  }
  tvLimit->setUpdatesEnabled(true);
}

// Returns -1 for a null node. Otherwise returns the kind stored on either a header or a record.
int TframLimit::NodeKind(const QTreeWidgetItem* node) {
  return node ? node->data(0, KindRole).toInt() : -1;
}

// Compares trimmed captions, so record names with extra spaces still match. The search stops at
// the first branch of the given kind, found or not. When nothing matches, the current item is left
// unchanged.
void TframLimit::SelectRuleByName(const QString& name, int kind) {
  for (int i = 0; i < tvLimit->topLevelItemCount(); ++i) {
    QTreeWidgetItem* top = tvLimit->topLevelItem(i);
    if (NodeKind(top) != kind) continue;
    for (int j = 0; j < top->childCount(); ++j) {
      QTreeWidgetItem* node = top->child(j);
      if (node->text(0).trimmed() != name.trimmed()) continue;
      tvLimit->setCurrentItem(node);
      tvLimit->scrollToItem(node);
      return;
    }
    return;
  }
}

// Gives a node only for a record (a node with a parent) of the given kind. Headers, other kinds
// and no selection all give null.
QTreeWidgetItem* TframLimit::SelectedRecord(int kind) const {
  QTreeWidgetItem* node = tvLimit->currentItem();
  if (!node || !node->parent() || NodeKind(node) != kind) return nullptr;
  return node;
}

template <class TRecord>
bool TframLimit::SelectedRecord(int kind, TRecord& record) const {
  // Copies the record stored on the node. It returns false, leaving `record` untouched, when no
  // matching record is current.
  const QTreeWidgetItem* node = SelectedRecord(kind);
  if (!node) return false;
  record = node->data(0, NodeDataRole).value<TRecord>();
  return true;
}

// ---- the popup ----------------------------------------------------------------------------

void TframLimit::tvLimitContextPopup(const QPoint& pos) {
  // A right-click on empty space shows no menu. The clicked node becomes current first, so the
  // assigned edit and delete actions, which read the current item, act on it.
  QTreeWidgetItem* node = tvLimit->itemAt(pos);
  if (!node) return;
  tvLimit->setCurrentItem(node);
  PreparePopup(node);
  popLimit->popup(tvLimit->viewport()->mapToGlobal(pos));
}

void TframLimit::PreparePopup(QTreeWidgetItem* node) {
  if (!node) return;
  struct TKindActions {
    QAction* create;
    QAction* edit;
    QAction* remove;
  };
  // The day-plan actions are the default. Any kind not listed below, including -1, keeps them.
  TKindActions actions{actNewTimeZone, actEditTimeZone, actDelTimeZone};
  switch (NodeKind(node)) {
    case pkWeekScheme:
      actions = {actNewWeek, actEditWeek, actDelWeek};
      break;
    case pkHoliday:
      actions = {actNewHoliday, actEditHoliday, actDelHoliday};
      break;
    case pkControlGroup:
      actions = {actNewCGroup, actEditCGroup, actDelCGroup};
      break;
    default:
      break;
  }
  auto assign = [](QAction* item, QAction* action) {
    item->setData(QVariant::fromValue(action));
    item->setText(action ? action->text() : QString());
    item->setEnabled(action != nullptr);
  };
  assign(NCreate, actions.create);
  // On a branch header only Create stays enabled. Edit and Delete are disabled and get plain
  // captions, because assigning null clears their text.
  if (node->parent()) {
    assign(NModify, actions.edit);
    assign(NDelete, actions.remove);
  } else {
    assign(NModify, nullptr);
    assign(NDelete, nullptr);
    NModify->setText(_("Edit"));
    NDelete->setText(_("Delete"));
  }
}

// ---- create and edit ----------------------------------------------------------------------

QString TframLimit::EditorCaption(const QString& actionCaption) {
  // Text before a '[' is returned as it stands, with any ampersand kept. Otherwise only the first
  // '&' is removed. For example, "&Edit Holiday" becomes "Edit Holiday" and "Edit [F2]" becomes
  // "Edit ".
  const int bracket = actionCaption.indexOf(QLatin1Char('['));
  if (bracket >= 0) return actionCaption.left(bracket);
  QString caption = actionCaption;
  const int amp = caption.indexOf(QLatin1Char('&'));
  if (amp >= 0) caption.remove(amp, 1);
  return caption;
}

void TframLimit::actNewTimeZoneExecute() {
  CreateRecord<TfrmEdtTimeZone>(this, actNewTimeZone);
}
void TframLimit::actNewWeekExecute() {
  CreateRecord<TfrmEdtWeek>(this, actNewWeek);
}
void TframLimit::actNewHolidayExecute() {
  CreateRecord<TfrmEdtHoliday>(this, actNewHoliday);
}
void TframLimit::actNewCGroupExecute() {
  CreateRecord<TfrmEdtControlGroup>(this, actNewCGroup);
}

// Day plans have their own path because the editor also needs LoadTimes after SetRecord, which the
// EditRecord template does not call.
void TframLimit::EditTimeZone(const TTimeZone& zone, const QString& caption) {
  ReportingLoadErrors([&] {
    TfrmEdtTimeZone editor(window());
    PrepareEditor(editor, this, caption, TfrmEdtTimeRule::EditMode);
    editor.edt_timezone->setText(zone.ZoneName);
    editor.SetRecord(zone);
    editor.LoadTimes(zone);
    editor.exec();
  });
}

void TframLimit::actEditTimeZoneExecute() {
  TTimeZone zone;
  // Does nothing unless the current item is a day-plan record.
  if (SelectedRecord(pkTimeZone, zone)) EditTimeZone(zone, EditorCaption(actEditTimeZone->text()));
}

void TframLimit::actEditWeekExecute() {
  TWeekScheme plan;
  if (SelectedRecord(pkWeekScheme, plan))
    EditRecord(this, EditorCaption(actEditWeek->text()), plan, &TfrmEdtWeek::edt_week,
               plan.WkSchemeName);
}

void TframLimit::actEditHolidayExecute() {
  THoliday holiday;
  if (SelectedRecord(pkHoliday, holiday))
    EditRecord(this, EditorCaption(actEditHoliday->text()), holiday, &TfrmEdtHoliday::edt_holiday,
               holiday.HolidayName);
}

void TframLimit::actEditCGroupExecute() {
  TControlGroup group;
  if (SelectedRecord(pkControlGroup, group))
    EditRecord(this, EditorCaption(actEditCGroup->text()), group,
               &TfrmEdtControlGroup::edt_controlGroup, group.CGroupName);
}

// ---- delete -------------------------------------------------------------------------------

void TframLimit::DeleteRecord(TControlParamOp& store, int id) {
  // The steps run in a fixed order: refuse a record in use, ask for confirmation, then delete by
  // the id as text. A false return or an exception shows "Operation failed" and skips the reload.
  try {
    if (store.IsInUse(id)) {
      HintBox(_("This item is already inuse, can not delete."));
      return;
    }
    if (!HintYesNo(_("Are you sure to delete?"))) return;
    if (!store.Delete(QString::number(id))) {
      HintBox(_("Operation failed."));
      return;
    }
  } catch (const std::exception&) {
    HintBox(_("Operation failed."));
    return;
  }
  // Reloads only after a successful delete. Because the tree is cleared, the selection is lost.
  LoadLimitTree();
}

void TframLimit::actDelTimeZoneExecute() {
  TTimeZone zone;
  // The store is built even when no record is selected. It is only used if SelectedRecord
  // succeeds.
  TTimeZoneOp store;
  if (SelectedRecord(pkTimeZone, zone)) DeleteRecord(store, zone.ZoneId);
}

void TframLimit::actDelWeekExecute() {
  TWeekScheme plan;
  TWeekSchemeOp store;
  if (SelectedRecord(pkWeekScheme, plan)) DeleteRecord(store, plan.WkSchemeId);
}

void TframLimit::actDelHolidayExecute() {
  THoliday holiday;
  THolidayOp store;
  if (SelectedRecord(pkHoliday, holiday)) DeleteRecord(store, holiday.HolidayId);
}

void TframLimit::actDelCGroupExecute() {
  TControlGroup group;
  TControlGroupOp store;
  if (SelectedRecord(pkControlGroup, group)) DeleteRecord(store, group.CGrpId);
}

// ---- viewers ------------------------------------------------------------------------------

TfrmShowTimeZone* TframLimit::ShowTimeZone() const {
  return frmShowTimeZone;
}
TfrmShowWeek* TframLimit::ShowWeek() const {
  return frmShowWeek;
}
TfrmShowHoliday* TframLimit::ShowHoliday() const {
  return frmShowHoliday;
}
TfrmShowControlGroup* TframLimit::ShowControlGroup() const {
  return frmShowControlGroup;
}

// Places the viewer to the left of the host window's frame, 30 pixels below its top. If there is
// no room there, it goes to the right. For example, a host left edge of 100 and a viewer 300 wide
// give -200, so the viewer moves to frame.right() + 1.
void TframLimit::PlaceViewer(TfrmShowBase* viewer) {
  const QRect frame = TInfoWindows::HostOr(window())->frameGeometry();
  // Shown first: only a shown window knows the size of its frame.
  viewer->ShowLeavingFocus(tvLimit);
  // Reads the viewer's width only after ShowLeavingFocus, as the comment above requires.
  int left = frame.left() - viewer->frameGeometry().width();
  if (left < 0) left = frame.right() + 1;
  viewer->move(left, frame.top() + 30);
  viewer->raise();
}

// Maps a branch kind to its cached viewer. The result is null for an unknown kind or for a viewer
// not created yet.
QWidget* TframLimit::ViewerOfKind(int kind) const {
  switch (kind) {
    case pkTimeZone:
      return frmShowTimeZone;
    case pkWeekScheme:
      return frmShowWeek;
    case pkHoliday:
      return frmShowHoliday;
    case pkControlGroup:
      return frmShowControlGroup;
    default:
      return nullptr;
  }
}

void TframLimit::tvLimitDblClick(QTreeWidgetItem* node) {
  TInfoWindows* infoWindows = TInfoWindows::Instance();
  // Close runs before any checks. It gets the viewer of the clicked record's kind, or null for a
  // header or a click on empty space.
  if (infoWindows)
    infoWindows->Close(node && node->parent() ? ViewerOfKind(NodeKind(node)) : nullptr);
  // A header or empty click stops here, after Close.
  if (!node || !node->parent()) return;
  const QVariant data = node->data(0, NodeDataRole);
  QWidget* parent = TInfoWindows::HostOr(window());
  // The wait cursor is restored whether the viewer loads or throws, because the catch comes before
  // the restore.
  QApplication::setOverrideCursor(Qt::WaitCursor);
  TfrmShowBase* viewer = nullptr;
  try {
    switch (NodeKind(node)) {
      case pkTimeZone:
        // Each viewer is created once, parented to the host, and reused for every later record of
        // its kind.
        if (!frmShowTimeZone) frmShowTimeZone = new TfrmShowTimeZone(parent);
        frmShowTimeZone->ShowRecord(data.value<TTimeZone>());
        viewer = frmShowTimeZone;
        if (infoWindows) infoWindows->Set(TInfoWindows::TKind::ShowTimeZone, viewer);
        break;
      case pkWeekScheme:
        if (!frmShowWeek) frmShowWeek = new TfrmShowWeek(this, parent);
        // The week and control group viewers report failure through ShowRecord. On false, viewer
        // stays null and the error hint follows, although the window is still passed to Set.
        if (frmShowWeek->ShowRecord(data.value<TWeekScheme>())) viewer = frmShowWeek;
        if (infoWindows) infoWindows->Set(TInfoWindows::TKind::ShowWeek, frmShowWeek);
        break;
      case pkHoliday:
        if (!frmShowHoliday) frmShowHoliday = new TfrmShowHoliday(parent);
        frmShowHoliday->ShowRecord(data.value<THoliday>());
        viewer = frmShowHoliday;
        if (infoWindows) infoWindows->Set(TInfoWindows::TKind::ShowHoliday, viewer);
        break;
      case pkControlGroup:
        if (!frmShowControlGroup) frmShowControlGroup = new TfrmShowControlGroup(parent);
        if (frmShowControlGroup->ShowRecord(data.value<TControlGroup>()))
          viewer = frmShowControlGroup;
        if (infoWindows)
          infoWindows->Set(TInfoWindows::TKind::ShowControlGroup, frmShowControlGroup);
        break;
      default:
        break;
    }
  } catch (const std::exception&) {
    // An exception while loading gives the same hint as a failed ShowRecord.
    viewer = nullptr;
  }
  QApplication::restoreOverrideCursor();
  if (!viewer) {
    HintBox(_("Load control parameters information error."));
    return;
  }
  PlaceViewer(viewer);
}

void TframLimit::wbLimitDocumentComplete() {
  // The page reads like a panel: no scroll bars, whatever the loaded page asks for.
  wbLimit->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  wbLimit->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
}
