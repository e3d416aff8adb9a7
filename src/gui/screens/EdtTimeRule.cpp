/*
 * Shared base for the time-rule editors. The mode is kept as the OK button's "Tag" property.
 * btnOKClick runs a fixed sequence through the subclass hooks: CheckInput, then a new id and
 * record (create) or the existing record (edit), then FillRecord, IsValid, the name check and
 * WriteRecord. Each step can stop the save with a message. Closing calls FormClose once, and it
 * reloads the page with the saved name selected.
 */
#include "screens/EdtTimeRule.h"

#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "base/Translation.h"
#include "base/u_Function.h"
#include "model/bll_limit.h"
#include "screens/LimitFram.h"

TfrmEdtTimeRule::TfrmEdtTimeRule(TParamKind kind, QWidget* parent)
    : TfrmBaseEdit(parent), FKind(kind) {
  // Every editor starts in create mode, and a caller switches it to edit with SetMode.
  SetMode(CreateMode);
}

void TfrmEdtTimeRule::SetMode(TMode mode) {
  btnOK->setProperty("Tag", static_cast<int>(mode));
}

TfrmEdtTimeRule::TMode TfrmEdtTimeRule::Mode() const {
  // Any Tag other than 1, including a missing one that reads as 0, counts as create mode.
  return btnOK->property("Tag").toInt() == EditMode ? EditMode : CreateMode;
}

QFormLayout* TfrmEdtTimeRule::InfoForm() {
  auto* form = new QFormLayout(pnlInfo);
  form->setContentsMargins(40, 20, 40, 12);
  form->setVerticalSpacing(10);
  form->setHorizontalSpacing(12);
  form->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);
  return form;
}

QLineEdit* TfrmEdtTimeRule::AddNameRow(QFormLayout* form, const QString& caption,
                                       const char* labelName, const char* editName) {
  auto* label = new QLabel(caption, pnlInfo);
  label->setObjectName(QLatin1String(labelName));
  nameEdit = new QLineEdit(pnlInfo);
  nameEdit->setObjectName(QLatin1String(editName));
  // The 20-character limit applies to every editor, since they all get their name edit from here.
  nameEdit->setMaxLength(20);
  form->addRow(label, nameEdit);
  return nameEdit;
}

bool TfrmEdtTimeRule::WriteRecord(bool create) {
  // This is the plain save. The control-group editor overrides it to store its holiday ids as
  // well.
  return create ? Store().Add(Record()) : Store().Update(Record());
}

void TfrmEdtTimeRule::btnOKClick() {
  TfrmBaseEdit::btnOKClick();
  const bool create = Mode() == CreateMode;
  // The trimmed text is used both for the duplicate-name check and for the stored name.
  const QString name = nameEdit->text().trimmed();
  // A database error must not end the program: the operator keeps the input and may try again.
  try {
    if (!CheckInput()) return;
    if (create) {
      // A negative id means no id is free, and the subclass's "full" message is shown.
      const int id = Store().NewId();
      if (id < 0) {
        HintBox(_(Messages().full));
        return;
      }
      NewRecord(id);
    } else if (!HasRecord()) {
      return;
    }
    if (!FillRecord(name)) return;
    if (!Record().IsValid()) {
      HintBox(_("Setting is invalid, please check and try again."));
      return;
    }
    // The record's own id is passed together with the name.
    if (Store().NameExists(name, RecordId())) {
      HintBox(_(Messages().exists));
      return;
    }
    if (!WriteRecord(create)) {
      HintBox(_("Saving data to db failed, please try again."));
      return;
    }
  } catch (const std::exception&) {
    HintBox(_("Saving data to db failed, please try again."));
    return;
  }
  // The name is set only after a successful write, and FormClose uses it to select the saved rule.
  FSavedName = name;
  if (!create) {
    accept();
  } else if (HintYesNo(_("Save completed, continue to adding?"))) {
    nameEdit->clear();
    ClearRecord();
    nameEdit->setFocus();
  } else {
    accept();
  }
}

void TfrmEdtTimeRule::done(int result) {
  // done runs for accept and for reject alike, so the page is reloaded however the dialog closes.
  FormClose();
  TfrmBaseEdit::done(result);
}

void TfrmEdtTimeRule::FormClose() {
  // FormClose is also a public slot, and FClosed keeps a second call from reloading the page
  // again.
  if (FClosed) return;
  FClosed = true;
  // Nothing is reloaded when no page is set or when nothing was saved.
  if (FPage && !FSavedName.isEmpty()) {
    FPage->LoadLimitTree();
    FPage->SelectRuleByName(FSavedName, FKind);
  }
}
