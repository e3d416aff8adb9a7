// backup: copies the database files into a new backup folder.
#pragma once

#include "FolderCommand.h"

class TBackupCommand : public TFolderCommand {
 public:
  TBackupCommand();

 protected:
  QString HelpBody() const override;
  int Run() override;
};
