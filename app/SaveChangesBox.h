#pragma once
// The question asked before a modified document would be closed or replaced.

class QWidget;

namespace tovrell {

enum class SaveChangesAnswer { Save, Discard, Cancel };

// Asks "Save changes?" modally over `parent` (the box "SaveChangesBox", buttons
// "saveButton", "discardButton" and "cancelButton"); closing the box cancels.
SaveChangesAnswer AskSaveChanges(QWidget* parent);

}  // namespace tovrell
