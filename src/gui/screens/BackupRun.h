// The backup of the tools page: the engine's run behind a progress dialog, with its outcome in
// a Hint box.
#pragma once

#include <QString>

#include "data/Backup.h"

class QWidget;

// Backs the installation folder up into a new folder under `target`, showing a progress dialog
// over `parent` whose Cancel button stops the run (nothing is kept then).
TBackupOutcome RunBackupWithProgress(QWidget* parent, const QString& target);
