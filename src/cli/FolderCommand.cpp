/*
 * Takes the single folder argument shared by backup and restore and makes it an absolute path from
 * the start folder.
 */
#include "FolderCommand.h"

#include "base/Translation.h"

QString TFolderCommand::BadArgument(const QString& argument) const {
  return _("%1: unknown or incomplete argument '%2'").arg(Name(), argument);
}

// One folder; an empty argument names none, so the next may still name it.
bool TFolderCommand::TakesPositional(const QString& argument, const QStringList& taken) const {
  // E.g. arguments "" then X: the empty one is taken, then X after it, and TakeArguments uses the
  // last one, X.
  return (taken.isEmpty() || taken.last().isEmpty()) && !argument.startsWith(QLatin1Char('-'));
}

int TFolderCommand::TakeArguments(const QCommandLineParser& parser) {
  const QStringList positional = parser.positionalArguments();
  const QString given = positional.isEmpty() ? QString() : positional.last();
  if (given.isEmpty()) return UsageError(_("%1: a folder is needed").arg(Name()), Help());
  folder = FromStartDir(given);
  return kOk;
}
