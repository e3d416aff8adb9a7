// restore: puts the database files of a backup back.
#pragma once

#include "FolderCommand.h"

class TRestoreCommand : public TFolderCommand {
 public:
  TRestoreCommand();

 protected:
  QString HelpBody() const override;
  int Run() override;
};
