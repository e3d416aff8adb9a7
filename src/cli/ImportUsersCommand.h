// import-users: adds and updates users from a CSV or tab-separated file.
#pragma once

#include "Command.h"

class TImportUsersCommand : public TCommand {
 public:
  TImportUsersCommand();

 protected:
  QString HelpBody() const override;
  QString BadArgument(const QString& argument) const override;
  bool TakesPositional(const QString& argument, const QStringList& taken) const override;
  int TakeArguments(const QCommandLineParser& parser) override;
  int Run() override;

 private:
  QString file;
  QString rejects;
  bool dryRun = false;
  bool skipInvalid = false;
};
