// "User Defined": asks for the new text of a renamable port function. OK accepts a text that
// is not blank; closing the dialog any other way leaves the edit empty, so the caller sees no
// new text.
#pragma once

#include "app/BaseSetFrm.h"

class QLabel;
class QLineEdit;

class TfrmInput : public TfrmBaseEdit {
  Q_OBJECT

 public:
  explicit TfrmInput(QWidget* parent = nullptr);

  QLabel* lblDescription;
  QLineEdit* InputEdit;  // at most 30 characters; the accepted text is used untrimmed
  bool Accepted() const { return accepted; }

 public slots:
  void btnOKClick() override;

 protected:
  void done(int result) override;

 private:
  bool accepted = false;
};
