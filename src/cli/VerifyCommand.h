// verify: reads back whether the controllers still hold what was deleted, or miss what is
// granted.
#pragma once

#include "Command.h"

class TVerifyCommand : public TCommand {
 public:
  TVerifyCommand();

 protected:
  QString HelpBody() const override;
  QString BadArgument(const QString& argument) const override;
  int TakeArguments(const QCommandLineParser& parser) override;
  int Run() override;

 private:
  QList<int> devices;
  bool granted = false;
};
