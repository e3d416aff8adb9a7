// check: asks the controllers which entry they hold for one user.
#pragma once

#include "Command.h"

class TCheckCommand : public TCommand {
 public:
  TCheckCommand();

 protected:
  QString HelpBody() const override;
  QString BadArgument(const QString& argument) const override;
  int TakeArguments(const QCommandLineParser& parser) override;
  int Run() override;

 private:
  QString uid;
  QList<int> devices;
};
