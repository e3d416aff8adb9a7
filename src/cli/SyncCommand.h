// sync: synchronises the doors' controllers with the database.
#pragma once

#include "Command.h"

class TSyncCommand : public TCommand {
 public:
  TSyncCommand();

 protected:
  QString HelpBody() const override;
  QString BadArgument(const QString& argument) const override;
  int TakeArguments(const QCommandLineParser& parser) override;
  int Run() override;

 private:
  TSyncOptions options;
  QList<int> devices;
};
