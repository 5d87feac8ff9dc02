#pragma once
// The window's recovery copy (RecoveryCopy.h) of a document with unsaved
// changes: written a second after the last change, and every two seconds at
// most while changes go on; the picture only when it changed, never for a
// keystroke. The files are written on a thread of the keeper's own, so the
// window never waits for them. The copy goes once nothing is unsaved, or the
// work is given up; one left at the end stays for the next start.

#include "Document.h"
#include "EditHistory.h"
#include "RecoveryCopy.h"

#include <QObject>
#include <QTimer>

#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>

namespace tovrell {

// The folder that holds the copies: tovrell/recovery in the user's state
// folder ($XDG_STATE_HOME, ~/.local/state when unset); on Windows in the
// local application data.
std::filesystem::path RecoveryFolder();

class TRecoveryKeeper final : public QObject {
 public:
  static constexpr std::chrono::milliseconds IdleDelay{1000};
  static constexpr std::chrono::milliseconds LongestDelay{2000};

  // Keeps the copy of `document`, whose path is `documentPath`, while
  // `history` says it is modified; all three must outlive the keeper.
  TRecoveryKeeper(const TDocument& document, const TEditHistory& history,
                  const std::filesystem::path& documentPath, std::filesystem::path root);
  ~TRecoveryKeeper() override;

  // After any change of the document, or of whether it is modified; with
  // `picture` when the picture may have changed too.
  void changed(bool picture);
  // The work is given up ("Don't save"): its copy goes.
  void discard();
  // The document now holds the work `left` holds, which is the copy from now on.
  void adopt(TLeftRecovery left);

  const std::filesystem::path& root() const { return root_; }

 private:
  class TWriter;

  const std::filesystem::path& fullDocumentPath();
  void writeDue();
  void removeCopy();
  TWriter& writer();

  const TDocument& document_;
  const TEditHistory& history_;
  const std::filesystem::path& documentPath_;
  std::filesystem::path root_;
  QTimer idle_;
  QTimer longest_;
  // What the last copy asked for holds, to leave out writes that would change nothing.
  std::optional<TBlocks> writtenBlocks_;
  std::filesystem::path writtenPath_;
  std::filesystem::path namedPath_;  // the document's path as fullPath_ was made of it
  std::filesystem::path fullPath_;
  // The picture is not in the copy as it is in the document.
  bool pictureDue_ = true;
  bool mayHoldCopy_ = false;
  std::unique_ptr<TWriter> writer_;
};

}  // namespace tovrell
