// expiring: users whose validity ends within N days, with their doors; first the expired users
// whose entries may still be on a controller.
#pragma once

#include "Command.h"

class TExpiringCommand : public TCommand {
 public:
  TExpiringCommand();

 protected:
  QString HelpBody() const override;
  QString BadArgument(const QString& argument) const override;
  int TakeArguments(const QCommandLineParser& parser) override;
  int Run() override;

 private:
  int days = 0;
};
