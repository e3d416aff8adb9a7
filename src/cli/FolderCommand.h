// The base of backup and restore: one folder argument, named from where the tool was started.
#pragma once

#include "Command.h"

class TFolderCommand : public TCommand {
 protected:
  using TCommand::TCommand;

  QString BadArgument(const QString& argument) const override;
  bool TakesPositional(const QString& argument, const QStringList& taken) const override;
  int TakeArguments(const QCommandLineParser& parser) override;

  // The folder as an absolute path.
  QString folder;
};
