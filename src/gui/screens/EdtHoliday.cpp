/*
 * Holiday editor built on the shared time-rule editor. The constructor lays out the name, two date
 * pickers, the time-segment list and a repeat box. FormCreate fills the segment list and hides the
 * repeat box. The first show sets the dates: today for a new holiday, or the record's dates in
 * edit mode. On OK the base sequence calls CheckInput before any id is taken, then FillRecord
 * copies the controls into FRecord.
 */
#include "screens/EdtHoliday.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>

#include "base/Translation.h"
#include "base/u_Function.h"
#include "screens/TimeRuleLists.h"

TfrmEdtHoliday::TfrmEdtHoliday(QWidget* parent) : TfrmEdtTimeRule(pkHoliday, parent) {
  setObjectName(QStringLiteral("frmEdtHoliday"));
  lblHint->setText(N_("Holiday"));
  QFormLayout* form = InfoForm();
  edt_holiday = AddNameRow(form, N_("Holiday:"), "lbl_holiday", "edt_holiday");
  // Both pickers are created the same way: a calendar popup and a year-month-day display.
  auto datePicker = [this](const char* name) {
    auto* picker = new QDateEdit(pnlInfo);
    picker->setObjectName(QLatin1String(name));
    picker->setCalendarPopup(true);
    picker->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    return picker;
  };
  dtp_bgn = datePicker("dtp_bgn");
  dtp_end = datePicker("dtp_end");
  cmb_timezone = new QComboBox(pnlInfo);
  cmb_timezone->setObjectName(QStringLiteral("cmb_timezone"));
  cmb_timezone->setMinimumWidth(200);
  cbx_repeat = new QCheckBox(N_("Repeated every year"), pnlInfo);
  cbx_repeat->setObjectName(QStringLiteral("cbx_repeat"));
  auto addRow = [&](const QString& caption, const char* name, QWidget* field) {
    auto* label = new QLabel(caption, pnlInfo);
    label->setObjectName(QLatin1String(name));
    form->addRow(label, field);
  };
  addRow(N_("Start from:"), "lbl_bgn", dtp_bgn);
  addRow(N_("To:"), "lbl_end", dtp_end);
  addRow(N_("Time Segment:"), "lbl_timezone", cmb_timezone);
  form->addRow(QString(), cbx_repeat);
  FormCreate();
}

void TfrmEdtHoliday::FormCreate() {
  TfrmEdtTimeRule::FormCreate();
  FillTimeZoneList(cmb_timezone);
  // The box stays in the layout but is hidden, and FillRecord never reads it.
  cbx_repeat->hide();
  SetClientSize(420, 300);
}

TfrmEdtTimeRule::TMessages TfrmEdtHoliday::Messages() const {
  return {N_("Holiday is full."),
          N_("Holiday Name is already exists, please check and try again.")};
}

void TfrmEdtHoliday::showEvent(QShowEvent* event) {
  TfrmEdtTimeRule::showEvent(event);
  // FActivated is never reset, so the dates are set only on the first show.
  if (!FActivated) {
    FActivated = true;
    FormActivate();
  }
}

void TfrmEdtHoliday::FormActivate() {
  if (Mode() == EditMode && FRecord) {
    dtp_bgn->setDate(FRecord->HolidayBgn.date());
    dtp_end->setDate(FRecord->HolidayEnd.date());
    SelectById(cmb_timezone, FRecord->ZoneId);
  } else {
    // A new holiday starts as a single day, today.
    dtp_bgn->setDate(Today());
    dtp_end->setDate(Today());
  }
}

bool TfrmEdtHoliday::CheckInput() {
  // The base runs CheckInput before it asks for a new id, so a refused input takes no id.
  if (cmb_timezone->currentIndex() < 0) {
    HintBox(_("Please choose a time segment."));
    cmb_timezone->setFocus();
    return false;
  }
  // Only a start after the end is refused. Equal dates give a one-day holiday.
  if (dtp_bgn->date() > dtp_end->date()) {
    HintBox(_("Start date should ahead greater of end date."));
    dtp_end->setFocus();
    return false;
  }
  return true;
}

void TfrmEdtHoliday::NewRecord(int id) {
  FRecord = THoliday();
  FRecord->HolidayId = id;
}

bool TfrmEdtHoliday::FillRecord(const QString& name) {
  FRecord->HolidayName = name;
  // Only the date part is kept. Both ends are stored at midnight of their day.
  FRecord->HolidayBgn = dtp_bgn->date().startOfDay();
  FRecord->HolidayEnd = dtp_end->date().startOfDay();
  FRecord->ZoneId = SelectedId(cmb_timezone);
  return true;
}
