#pragma once
// The question asked at the start about work a program left unsaved.

#include <QDateTime>
#include <QString>

class QWidget;

namespace tovrell {

enum class RecoveryAnswer { Recover, Delete, Later };

// Asks "Recover the unsaved envelope from <saved>?" modally over `parent`,
// the time in the desktop's format, with the work's document below when it
// had one (the box "RecoveryBox", buttons "recoverButton", "deleteButton"
// and "laterButton"); closing the box is Later.
RecoveryAnswer AskRecovery(QWidget* parent, const QDateTime& saved, const QString& document);

}  // namespace tovrell
