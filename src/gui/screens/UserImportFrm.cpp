/*
 * Builds the import dialog and runs an import in two steps. Checking plans the file through
 * TUserImport and lists each row's line, action, certificate ID, name, column and reason.
 * Importing plans the file again and applies that plan. Rejected rows block the import unless
 * "Skip invalid rows" is ticked; in that case they are first written to the rejects file, and the
 * import stops if that write fails. ExportAllUsers writes every user to a chosen file, using the
 * same file filter as the open dialog.
 */
#include "screens/UserImportFrm.h"

#include <QCheckBox>
#include <QDir>
#include <QFileDialog>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "app/FormTranslation.h"
#include "base/Translation.h"
#include "base/u_Function.h"
#include "export/UserExport.h"

namespace {

// Shared by the open dialog of the import and the save dialog of ExportAllUsers.
QString FileFilter() {
  return _("Users files (*.csv *.txt *.tsv)");
}

}  // namespace

TfrmUserImport::TfrmUserImport(QWidget* parent) : TfrmBaseEdit(parent) {
  setObjectName(QStringLiteral("frmUserImport"));
  setWindowTitle(N_("Import users"));
  lblHint->setText(N_("Users from a spreadsheet file: check it, then import it"));

  auto* layout = new QVBoxLayout(pnlInfo);
  layout->setContentsMargins(16, 10, 16, 10);
  layout->setSpacing(8);
  auto* grid = new QGridLayout;
  grid->setHorizontalSpacing(8);

  auto* fileLabel = new QLabel(N_("&File"), pnlInfo);
  fileLabel->setObjectName(QStringLiteral("lblFile"));
  edtFile = new QLineEdit(pnlInfo);
  edtFile->setObjectName(QStringLiteral("edtFile"));
  edtFile->setAccessibleName(N_("File"));
  fileLabel->setBuddy(edtFile);
  btnBrowse = new QPushButton(N_("&Browse..."), pnlInfo);
  btnBrowse->setObjectName(QStringLiteral("btnBrowse"));
  btnCheck = new QPushButton(N_("C&heck"), pnlInfo);
  btnCheck->setObjectName(QStringLiteral("btnCheck"));
  grid->addWidget(fileLabel, 0, 0);
  grid->addWidget(edtFile, 0, 1);
  grid->addWidget(btnBrowse, 0, 2);
  grid->addWidget(btnCheck, 0, 3);

  chkSkipInvalid = new QCheckBox(N_("&Skip invalid rows"), pnlInfo);
  chkSkipInvalid->setObjectName(QStringLiteral("chkSkipInvalid"));
  auto* rejectsLabel = new QLabel(N_("&Rejected rows to"), pnlInfo);
  rejectsLabel->setObjectName(QStringLiteral("lblRejects"));
  edtRejects = new QLineEdit(pnlInfo);
  edtRejects->setObjectName(QStringLiteral("edtRejects"));
  edtRejects->setAccessibleName(N_("Rejected rows to"));
  // Starts disabled; the toggled connection below enables it only while "Skip invalid rows" is
  // ticked.
  edtRejects->setEnabled(false);
  rejectsLabel->setBuddy(edtRejects);
  grid->addWidget(chkSkipInvalid, 1, 1);
  grid->addWidget(rejectsLabel, 2, 0);
  grid->addWidget(edtRejects, 2, 1, 1, 3);
  grid->setColumnStretch(1, 1);
  layout->addLayout(grid);

  lvPlan = new QTreeWidget(pnlInfo);
  lvPlan->setObjectName(QStringLiteral("lvPlan"));
  lvPlan->setRootIsDecorated(false);
  lvPlan->setAlternatingRowColors(true);
  lvPlan->setHeaderLabels(
      {N_("Line"), N_("Action"), N_("Certificate ID"), N_("Name"), N_("Column"), N_("Reason")});
  lvPlan->setAccessibleName(N_("What the import does"));
  lvPlan->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
  layout->addWidget(lvPlan, 1);
  lblSummary = new QLabel(pnlInfo);
  lblSummary->setObjectName(QStringLiteral("lblSummary"));
  gw::KeepUntranslated(lblSummary);
  layout->addWidget(lblSummary);

  btnOK->setText(N_("&Import"));

  connect(btnBrowse, &QPushButton::clicked, this, &TfrmUserImport::btnBrowseClick);
  connect(btnCheck, &QPushButton::clicked, this, &TfrmUserImport::btnCheckClick);
  connect(chkSkipInvalid, &QCheckBox::toggled, edtRejects, &QWidget::setEnabled);
  connect(edtFile, &QLineEdit::returnPressed, this, &TfrmUserImport::btnCheckClick);
  // Every change of the file name replaces the rejects name with one derived from it by
  // DefaultRejectsFile, so a rejects name typed earlier is lost; a blank file name clears it.
  connect(edtFile, &QLineEdit::textChanged, this, [this](const QString& file) {
    edtRejects->setText(file.trimmed().isEmpty() ? QString() : DefaultRejectsFile(file.trimmed()));
  });

  FormCreate();
  SetClientSize(900, 520);
  setTabOrder(edtFile, btnBrowse);
  setTabOrder(btnBrowse, btnCheck);
  setTabOrder(btnCheck, chkSkipInvalid);
  setTabOrder(chkSkipInvalid, edtRejects);
  setTabOrder(edtRejects, lvPlan);
  setTabOrder(lvPlan, btnOK);
  setTabOrder(btnOK, btnCancel);
  edtFile->setFocus();
}

void TfrmUserImport::btnBrowseClick() {
  const QString file =
      QFileDialog::getOpenFileName(this, _("Import users"), QDir::homePath(), FileFilter());
  // An empty result means the dialog was cancelled, and the current file and plan stay as they
  // were.
  if (file.isEmpty()) return;
  edtFile->setText(QDir::toNativeSeparators(file));
  // Checks at once, so the list always belongs to the file just chosen.
  btnCheckClick();
}

void TfrmUserImport::btnCheckClick() {
  try {
    plan = TUserImport().Plan(edtFile->text().trimmed());
  } catch (const std::exception&) {
    // On an exception the plan is reset, so rows of an earlier file are neither shown nor
    // imported, and it carries a generic error.
    plan = TImportPlan();
    plan.Error = _("The operation error.");
  }
  ShowPlan();
  // The error also replaces the summary in ShowPlan, so it stays visible after the hint is closed.
  if (!plan.Error.isEmpty()) HintBox(plan.Error);
}

void TfrmUserImport::ShowPlan() {
  lvPlan->clear();
  QList<QTreeWidgetItem*> items;
  items.reserve(static_cast<int>(plan.Rows.size()));
  for (const TImportRow& row : plan.Rows) {
    auto* item = new QTreeWidgetItem({QString::number(row.Line), ImportActionText(row.Action),
                                      row.UID, row.Name, row.Column, row.Reason});
    // Rejected rows get a bold Action column so they stand out in a long list.
    if (row.Action == TImportAction::Reject) {
      QFont bold = item->font(1);
      bold.setBold(true);
      item->setFont(1, bold);
    }
    items << item;
  }
  lvPlan->addTopLevelItems(items);
  // For a plan with 3 rows to add, 1 to update and 2 rejected, the summary reads "3 to add, 1 to
  // update, 2 rejected."; a planning error is shown instead of the counts.
  lblSummary->setText(plan.Error.isEmpty() ? _("%1 to add, %2 to update, %3 rejected.")
                                                 .arg(plan.Count(TImportAction::Add))
                                                 .arg(plan.Count(TImportAction::Update))
                                                 .arg(plan.Count(TImportAction::Reject))
                                           : plan.Error);
}

void TfrmUserImport::btnOKClick() {
  TfrmBaseEdit::btnOKClick();
  btnCheckClick();  // the file may have changed since it was checked
  // A planning error stops the import; its message was already shown by btnCheckClick.
  if (!plan.Error.isEmpty()) return;
  const int rejected = plan.Count(TImportAction::Reject);
  const bool skip = chkSkipInvalid->isChecked();
  // For example, 2 rejected rows with the box unticked give this hint, and the dialog stays open
  // so the rows can be corrected.
  if (rejected > 0 && !skip) {
    HintBox(_("Nothing was imported: correct the rejected rows, or tick \"Skip invalid rows\"."));
    return;
  }
  if (rejected > 0) {
    QString error;
    // The rejects are written before Apply, so a failed write leaves the stored users untouched.
    if (!WriteRejects(plan, edtRejects->text().trimmed(), error)) {
      HintBox(_("The rejected rows cannot be written; nothing was imported.") +
              QStringLiteral("\n") + error);
      return;
    }
  }
  try {
    TNoProgress progress;
    // `skip` tells Apply to leave out the rejected rows. Any exception ends in a hint, and the
    // dialog stays open.
    TUserImport().Apply(plan, skip, progress);
  } catch (const std::exception& e) {
    HintBox(_("The import failed; nothing was imported.") + QStringLiteral("\n") +
            QString::fromUtf8(e.what()));
    return;
  }
  // The counts come from the plan that was just applied, not from a result of Apply.
  QString done = _("Imported: %1 added, %2 updated.")
                     .arg(plan.Count(TImportAction::Add))
                     .arg(plan.Count(TImportAction::Update));
  // The rejects path is added only when rows were rejected, since only then was that file written.
  if (rejected > 0)
    done += QStringLiteral("\n") +
            _("The rejected rows are in %1.").arg(QDir::toNativeSeparators(edtRejects->text()));
  HintBox(done);
  accept();
}

void ExportAllUsers(QWidget* parent) {
  // Proposes users.csv in the home folder.
  const QString file = QFileDialog::getSaveFileName(
      parent, _("Export users"), QDir::home().filePath(QStringLiteral("users.csv")), FileFilter());
  if (file.isEmpty()) return;
  QString error;
  int count = 0;
  try {
    // A false return carries its reason in `error`, and an exception supplies its message there;
    // both end in the same "Export error." hint. `count` is reported only on success.
    if (ExportUsers(file, error, &count)) {
      HintBox(_("%1 users written to %2.").arg(count).arg(QDir::toNativeSeparators(file)));
      return;
    }
  } catch (const std::exception& e) {
    error = QString::fromUtf8(e.what());
  }
  HintBox(_("Export error.") + QStringLiteral("\n") + error);
}
