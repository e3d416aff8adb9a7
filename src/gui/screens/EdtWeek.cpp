/*
 * Week-plan editor: one time-segment list per day, all holding the same entries. The lists are
 * created in Sunday-first order, laid out Monday first, and reached by plan index through DayList.
 * The first show selects each day's segment in edit mode. FillRecord refuses the save if any day
 * has no segment selected.
 */
#include "screens/EdtWeek.h"

#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QShowEvent>

#include "base/Translation.h"
#include "base/u_Function.h"
#include "screens/TimeRuleLists.h"

TfrmEdtWeek::TfrmEdtWeek(QWidget* parent) : TfrmEdtTimeRule(pkWeekScheme, parent) {
  setObjectName(QStringLiteral("frmEdtWeek"));
  lblHint->setText(N_("Week Plan"));
  QFormLayout* form = InfoForm();
  edt_week = AddNameRow(form, N_("Week Plan:"), "lbl_week", "edt_week");
  const QString captions[7] = {N_("Sunday:"),   N_("Monday:"), N_("Tuesday:"), N_("Wednesday:"),
                               N_("Thursday:"), N_("Friday:"), N_("Saturday:")};
  for (int i = 0; i < 7; ++i) {
    cmb_day[i] = new QComboBox(pnlInfo);
    cmb_day[i]->setObjectName(QStringLiteral("cmb_day%1").arg(i));
    cmb_day[i]->setMinimumWidth(200);
  }
  // Rows from Monday to Sunday, as the week is read.
  for (int day = 0; day < 7; ++day) {
    // Maps a row to a list: row 0 uses cmb_day1 (Monday), row 5 uses cmb_day6 (Saturday) and row 6
    // uses cmb_day0 (Sunday).
    const int i = (day + 1) % 7;
    auto* label = new QLabel(captions[i], pnlInfo);
    label->setObjectName(QStringLiteral("lbl_day%1").arg(i));
    form->addRow(label, cmb_day[i]);
  }
  FormCreate();
}

void TfrmEdtWeek::FormCreate() {
  TfrmEdtTimeRule::FormCreate();
  // The first list is filled from the store and the other six are copied from it, so a given index
  // names the same segment in every day.
  FillTimeZoneList(cmb_day[0]);
  for (int i = 1; i < 7; ++i) CopyList(cmb_day[0], cmb_day[i]);
  SetClientSize(420, 380);
}

TfrmEdtTimeRule::TMessages TfrmEdtWeek::Messages() const {
  return {N_("Week plan is full."),
          N_("Week plan Name is already exists, please check and try again.")};
}

void TfrmEdtWeek::showEvent(QShowEvent* event) {
  TfrmEdtTimeRule::showEvent(event);
  // Once: a later activation (after a message box) must not undo the operator's choices.
  if (!FActivated) {
    FActivated = true;
    FormActivate();
  }
}

void TfrmEdtWeek::FormActivate() {
  if (Mode() != EditMode || !FRecord) return;
  // Wk[0] is Monday, and DayList finds the matching list.
  for (int day = 0; day < 7; ++day) SelectById(DayList(day), FRecord->Wk[day]);
}

void TfrmEdtWeek::NewRecord(int id) {
  FRecord = TWeekScheme();
  FRecord->WkSchemeId = id;
}

bool TfrmEdtWeek::FillRecord(const QString& name) {
  for (int day = 0; day < 7; ++day) {
    QComboBox* list = DayList(day);
    // A negative index means the list has no selection; the first such day, in Monday-first order,
    // gets the focus. Days checked before it have already been written to Wk.
    if (list->currentIndex() < 0) {
      HintBox(_("Please choose a time segment."));
      list->setFocus();
      return false;
    }
    FRecord->Wk[day] = SelectedId(list);
  }
  FRecord->WkSchemeName = name;
  return true;
}
