/*
 * Control-group editor built on the shared time-rule editor. The constructor lays out the name,
 * the week plan, the holiday switch and the checkable holiday list, then FormCreate fills both
 * lists. The first show runs FormActivate, which in edit mode copies the record into the controls.
 * OK goes through the base save sequence: FillRecord builds FRecord and the holiday ids in
 * FHolidays, and WriteRecord then stores both together. FHolidays is therefore only meaningful
 * between a FillRecord that returned true and the WriteRecord that follows it.
 */
#include "screens/EdtControlGroup.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QSignalBlocker>
#include <algorithm>

#include "base/Translation.h"
#include "base/u_Function.h"
#include "screens/TimeRuleLists.h"

namespace {

// The same limit sets when the warning appears and how many checked holidays CheckedHolidays
// keeps.
constexpr int kMaxHolidays = 30;

}  // namespace

TfrmEdtControlGroup::TfrmEdtControlGroup(QWidget* parent)
    : TfrmEdtTimeRule(pkControlGroup, parent) {
  setObjectName(QStringLiteral("frmEdtControlGroup"));
  lblHint->setText(N_("Control Group"));
  QFormLayout* form = InfoForm();
  edt_controlGroup = AddNameRow(form, N_("Control Group:"), "lbl_controlGroup", "edt_controlGroup");
  cmb_week = new QComboBox(pnlInfo);
  cmb_week->setObjectName(QStringLiteral("cmb_week"));
  cmb_week->setMinimumWidth(200);
  auto* weekLabel = new QLabel(N_("Week Plan:"), pnlInfo);
  weekLabel->setObjectName(QStringLiteral("lbl_week"));
  form->addRow(weekLabel, cmb_week);
  cbx_holidayPlan = new QCheckBox(N_("Holiday Enabled "), pnlInfo);
  cbx_holidayPlan->setObjectName(QStringLiteral("cbx_holidayPlan"));
  form->addRow(QString(), cbx_holidayPlan);
  clb_holidays = new QListWidget(pnlInfo);
  clb_holidays->setObjectName(QStringLiteral("clb_holidays"));
  clb_holidays->setMinimumHeight(150);
  clb_holidays->setEnabled(false);
  form->addRow(QString(), clb_holidays);

  connect(cbx_holidayPlan, &QCheckBox::clicked, this, &TfrmEdtControlGroup::cbx_holidayPlanClick);
  connect(clb_holidays, &QListWidget::itemChanged, this,
          &TfrmEdtControlGroup::clb_holidaysClickCheck);
  FormCreate();
}

void TfrmEdtControlGroup::FormCreate() {
  TfrmEdtTimeRule::FormCreate();
  clb_holidays->setAccessibleName(cbx_holidayPlan->text().trimmed());
  FillWeekList(cmb_week);
  // Filling checkable items would otherwise emit itemChanged for each one, and each of those calls
  // would count the checks.
  const QSignalBlocker block(clb_holidays);
  FillHolidayList(clb_holidays);
  SetClientSize(420, 420);
}

TfrmEdtTimeRule::TMessages TfrmEdtControlGroup::Messages() const {
  return {N_("Control group is full."),
          N_("Control group name is already exists, please check and try again.")};
}

void TfrmEdtControlGroup::showEvent(QShowEvent* event) {
  TfrmEdtTimeRule::showEvent(event);
  // FActivated is never reset, so the record is loaded into the controls only on the first show
  // and a later show keeps the operator's changes.
  if (!FActivated) {
    FActivated = true;
    FormActivate();
  }
}

void TfrmEdtControlGroup::FormActivate() {
  // In create mode, or with no record, the controls keep what FormCreate filled.
  if (Mode() != EditMode || !FRecord) return;
  SelectById(cmb_week, FRecord->WkSchemeId);
  // The flag is stored as text: only "1" means enabled, and any other value counts as disabled.
  const bool enabled = FRecord->HldPlanEnabled == QLatin1String("1");
  cbx_holidayPlan->setChecked(enabled);
  clb_holidays->setEnabled(enabled);
  if (!enabled) return;
  THolidayPlan plan;
  try {
    // The plan is looked up by the group's own id, because FillRecord saves it under that id. If
    // no plan is found, every holiday stays unchecked.
    if (!THolidayPlanOp().GetById(QString::number(FRecord->CGrpId), plan)) return;
  } catch (const std::exception&) {
    HintBox(_("Load control parameters information error."));
    return;
  }
  // Checking items one by one would otherwise fire the over-limit check on every item.
  const QSignalBlocker block(clb_holidays);
  for (int i = 0; i < clb_holidays->count(); ++i) {
    QListWidgetItem* item = clb_holidays->item(i);
    // Each item carries its holiday id in Qt::UserRole, and that id is compared against the plan's
    // ids.
    const int id = item->data(Qt::UserRole).toInt();
    const bool inPlan =
        std::find(plan.HolidayId.begin(), plan.HolidayId.end(), id) != plan.HolidayId.end();
    item->setCheckState(inPlan ? Qt::Checked : Qt::Unchecked);
  }
}

void TfrmEdtControlGroup::cbx_holidayPlanClick() {
  clb_holidays->setEnabled(cbx_holidayPlan->isChecked());
}

int TfrmEdtControlGroup::CheckedCount() const {
  int count = 0;
  for (int i = 0; i < clb_holidays->count(); ++i)
    if (clb_holidays->item(i)->checkState() == Qt::Checked) ++count;
  return count;
}

void TfrmEdtControlGroup::clb_holidaysClickCheck() {
  // The check runs on every item change, including an uncheck. With 32 checked, unchecking one
  // still warns, because 31 remain.
  if (CheckedCount() > kMaxHolidays)
    HintBox(_("choose more than 30 holidays. can only save first 30."));
}

THolidayIds TfrmEdtControlGroup::CheckedHolidays() const {
  // Places are filled from index 0 in list order, and the loop stops after 30. If items 2, 5 and 9
  // are checked, ids[0..2] hold their ids and the remaining places keep NoHolidays' values.
  THolidayIds ids = NoHolidays();
  int taken = 0;
  for (int i = 0; i < clb_holidays->count() && taken < kMaxHolidays; ++i) {
    const QListWidgetItem* item = clb_holidays->item(i);
    if (item->checkState() == Qt::Checked) ids[taken++] = item->data(Qt::UserRole).toInt();
  }
  return ids;
}

void TfrmEdtControlGroup::NewRecord(int id) {
  FRecord = TControlGroup();
  FRecord->CGrpId = id;
}

bool TfrmEdtControlGroup::FillRecord(const QString& name) {
  // The enabled flag is written before the week plan is checked, so a refused OK leaves the flag
  // already set in FRecord.
  const bool holidays = cbx_holidayPlan->isChecked();
  FRecord->HldPlanEnabled = holidays ? QStringLiteral("1") : QStringLiteral("0");
  if (cmb_week->currentIndex() < 0) {
    HintBox(_("Please choose a week plan."));
    cmb_week->setFocus();
    return false;
  }
  FRecord->CGroupName = name;
  FRecord->WkSchemeId = SelectedId(cmb_week);
  // Resetting here means a group with holidays disabled is written with no ids, and no ids from an
  // earlier OK are carried over.
  FHolidays = NoHolidays();
  if (holidays) {
    FHolidays = CheckedHolidays();
    // The first place is filled first, so it is still -1 only when holidays are enabled and none
    // is checked.
    if (FHolidays[0] == -1) {
      HintBox(_("Setting is invalid, please check and try again."));
      clb_holidays->setFocus();
      return false;
    }
    // The plan takes the group's id, and FormActivate later loads it by that id.
    FRecord->HolidayPlanId = FRecord->CGrpId;
  } else {
    FRecord->HolidayPlanId = 0;
  }
  return true;
}

bool TfrmEdtControlGroup::WriteRecord(bool create) {
  // This replaces the base Add/Update so that the holiday ids chosen in FillRecord are written
  // together with the group.
  return create ? FStore.AddWithHolidays(*FRecord, FHolidays)
                : FStore.UpdateWithHolidays(*FRecord, FHolidays);
}
