// The time-rule page: a tree of time segments, week plans, holidays and control groups, and
// the page's help view. The tree's popup creates, edits and deletes records through the
// editors; a double click shows a record in its floating viewer.
#pragma once

#include <QFrame>
#include <QPointer>

#include "model/bll_limit.h"

class QAction;
class QMenu;
class QTreeWidget;
class QTreeWidgetItem;
class THelpView;
class TfrmShowBase;
class TfrmShowControlGroup;
class TfrmShowHoliday;
class TfrmShowTimeZone;
class TfrmShowWeek;

// The record a node of the tree carries (item data, role NodeDataRole).
Q_DECLARE_METATYPE(TTimeZone)
Q_DECLARE_METATYPE(TWeekScheme)
Q_DECLARE_METATYPE(THoliday)
Q_DECLARE_METATYPE(TControlGroup)

class TframLimit : public QFrame {
  Q_OBJECT

 public:
  explicit TframLimit(QWidget* parent = nullptr);

  QTreeWidget* tvLimit;
  THelpView* wbLimit;
  QMenu* popLimit;
  QAction* NModify;
  QAction* NDelete;
  QAction* N1;
  QAction* NCreate;

  QAction* actNewTimeZone;
  QAction* actEditTimeZone;
  QAction* actDelTimeZone;
  QAction* actNewWeek;
  QAction* actEditWeek;
  QAction* actDelWeek;
  QAction* actNewHoliday;
  QAction* actEditHoliday;
  QAction* actDelHoliday;
  QAction* actNewCGroup;
  QAction* actEditCGroup;
  QAction* actDelCGroup;

  // Rebuilds the four branches.
  void LoadLimitTree();
  // Selects the first record of the kind whose name is `name` (both trimmed).
  void SelectRuleByName(const QString& name, int kind);
  // The kind of a node (top node or record), -1 for none.
  static int NodeKind(const QTreeWidgetItem* node);
  // The window caption of an editor opened by the action with this caption: the text before
  // the first "[", or else the caption without its first "&".
  static QString EditorCaption(const QString& actionCaption);

  // Opens the time-segment editor on the segment in edit mode, modally, with the caption.
  void EditTimeZone(const TTimeZone& zone, const QString& caption);

  // The viewers open now (null when closed).
  TfrmShowTimeZone* ShowTimeZone() const;
  TfrmShowWeek* ShowWeek() const;
  TfrmShowHoliday* ShowHoliday() const;
  TfrmShowControlGroup* ShowControlGroup() const;

 public slots:
  // Selects the node at the point and pops the menu up with the items of its kind.
  void tvLimitContextPopup(const QPoint& pos);
  // Sets the popup's items up for the node: the actions of a record's kind, or only the
  // create action on a branch.
  void PreparePopup(QTreeWidgetItem* node);
  void tvLimitDblClick(QTreeWidgetItem* node);
  void wbLimitDocumentComplete();

  void actNewTimeZoneExecute();
  void actEditTimeZoneExecute();
  void actDelTimeZoneExecute();
  void actNewWeekExecute();
  void actEditWeekExecute();
  void actDelWeekExecute();
  void actNewHolidayExecute();
  void actEditHolidayExecute();
  void actDelHolidayExecute();
  void actNewCGroupExecute();
  void actEditCGroupExecute();
  void actDelCGroupExecute();

 private:
  QAction* MakeAction(const QString& caption, const char* name, void (TframLimit::*handler)());
  // The selected record node of the kind, or null.
  QTreeWidgetItem* SelectedRecord(int kind) const;
  // The record carried by the selected node of its kind; false when none is selected.
  template <class TRecord>
  bool SelectedRecord(int kind, TRecord& record) const;
  // The delete sequence: refused while in use, asked, deleted, the tree rebuilt.
  void DeleteRecord(TControlParamOp& store, int id);
  // Shows the viewer beside the main window, without blocking; the keyboard stays in the tree.
  void PlaceViewer(TfrmShowBase* viewer);
  // The viewer of a kind of record, when one was opened.
  QWidget* ViewerOfKind(int kind) const;

  QPointer<TfrmShowTimeZone> frmShowTimeZone;
  QPointer<TfrmShowWeek> frmShowWeek;
  QPointer<TfrmShowHoliday> frmShowHoliday;
  QPointer<TfrmShowControlGroup> frmShowControlGroup;
};
