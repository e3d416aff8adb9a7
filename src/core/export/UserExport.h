// Writes every user to a users file (see UserFile.h): the columns the import reads, so that
// an export imports back unchanged. CSV in UTF-8 with a byte order mark (spreadsheets then
// show non-Latin names rightly), ordered by certificate ID.
#pragma once

#include <QString>

// False, with `error`, when the file cannot be written. `count` receives the users written.
// Database errors go to the caller.
bool ExportUsers(const QString& fileName, QString& error, int* count = nullptr);
