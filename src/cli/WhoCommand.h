// who: everyone who can pass one door at one moment, and how.
#pragma once

#include "Command.h"

class TWhoCommand : public TCommand {
 public:
  TWhoCommand();

 protected:
  QString HelpBody() const override;
  QString BadArgument(const QString& argument) const override;
  int TakeArguments(const QCommandLineParser& parser) override;
  int Run() override;

 private:
  int device = 0;
  QDateTime at;
};
