// What the four time-rule editors share: the name edit, the mode (the OK button's "Tag":
// 0 create, 1 edit), the save sequence of their OK button, and reloading the time-rule page
// with the saved record selected when they close.
#pragma once

#include <QString>

#include "app/BaseSetFrm.h"
#include "model/m_ControlParam.h"

class QFormLayout;
class QLineEdit;
class TControlParamOp;
class TframLimit;

class TfrmEdtTimeRule : public TfrmBaseEdit {
  Q_OBJECT

 public:
  enum TMode { CreateMode = 0, EditMode = 1 };

  // The page to reload when the editor closes after a save (none: nothing is reloaded).
  void SetPage(TframLimit* page) { FPage = page; }
  void SetMode(TMode mode);
  TMode Mode() const;
  // The name of the record saved last; empty while nothing was saved.
  QString SavedName() const { return FSavedName; }
  // Forgets the record: the next OK in create mode saves a new one.
  virtual void ClearRecord() = 0;

 public slots:
  void btnOKClick() override;
  void FormClose();

 protected:
  struct TMessages {
    QString full;    // no free id left
    QString exists;  // another record has the name
  };

  TfrmEdtTimeRule(TParamKind kind, QWidget* parent);
  // The name edit (at most 20 characters) with its caption, as the first row of `form`.
  QLineEdit* AddNameRow(QFormLayout* form, const QString& caption, const char* labelName,
                        const char* editName);
  // A form of captioned rows in the information panel.
  QFormLayout* InfoForm();

  virtual TControlParamOp& Store() = 0;
  virtual TMessages Messages() const = 0;
  virtual bool HasRecord() const = 0;
  // Starts a new record with the id.
  virtual void NewRecord(int id) = 0;
  virtual TControlParam& Record() = 0;
  virtual int RecordId() const = 0;
  // Checks made before a record is taken; false when refused (the message is shown).
  virtual bool CheckInput() { return true; }
  // Fills the record from the controls; false when refused (the message is shown).
  virtual bool FillRecord(const QString& name) = 0;
  virtual bool WriteRecord(bool create);

  void done(int result) override;

  QLineEdit* nameEdit = nullptr;

 private:
  TParamKind FKind;
  TframLimit* FPage = nullptr;
  QString FSavedName;
  bool FClosed = false;
};
