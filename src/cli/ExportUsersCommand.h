// export-users: writes every user to a file the import reads back.
#pragma once

#include "Command.h"

class TExportUsersCommand : public TCommand {
 public:
  TExportUsersCommand();

 protected:
  QString HelpBody() const override;
  QString BadArgument(const QString& argument) const override;
  int TakeArguments(const QCommandLineParser& parser) override;
  int Run() override;

 private:
  QString out;
};
