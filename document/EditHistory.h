#pragma once
// Undo and redo over every change of the document, and whether it differs
// from what was last opened or saved. A change is handed over as the state it
// brings; the history keeps the state it replaced. Undoing and redoing swap a
// kept state with the document's, so nothing is ever copied and a picture
// change keeps exactly one picture, however large.

#include "Document.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <vector>

namespace tovrell {

// What one step of the history touches: a block, or the picture.
struct TEditStep {
  int Block = 0;  // 1 to 10; 0 for the picture
  TTextBlock Record;
  TPicture Picture;
  int Burst = 0;
  std::uint64_t Id = 0;
};

// The picture in TEditStep::Block.
constexpr int PictureStep = 0;

class TEditHistory {
 public:
  // Enough for any sitting; block steps are small, so only the pictures need a budget.
  static constexpr std::size_t DefaultMaxSteps = 1000;
  static constexpr std::uint64_t DefaultPictureBudget = std::uint64_t{512} << 20;

  explicit TEditHistory(std::size_t maxSteps = DefaultMaxSteps,
                        std::uint64_t pictureBudget = DefaultPictureBudget);

  // Gives block `block` of `doc` the record `record`; false, and no step, when
  // it already holds exactly these bytes. Changes with the same nonzero
  // `burst` one after another, nothing else between, make one step (a burst
  // of typing, a held button).
  bool ChangeBlock(TDocument& doc, int block, const TTextBlock& record, int burst = 0);
  // Gives `doc` the picture `picture`; the one it held moves into the history.
  void ChangePicture(TDocument& doc, TPicture picture);

  // Takes the last change back, or brings the last one taken back again.
  // The block it touched (PictureStep for the picture), or nothing when
  // there was nothing to undo or redo.
  std::optional<int> Undo(TDocument& doc);
  std::optional<int> Redo(TDocument& doc);
  bool CanUndo() const { return !undo_.empty(); }
  bool CanRedo() const { return !redo_.empty(); }

  // The next change makes a step of its own, whatever its burst.
  void EndBurst() { burstOpen_ = false; }
  // The document as it stands is where the history starts (a document opened).
  void Clear();
  // The document as it stands is the one its file holds now.
  void MarkSaved();
  // The document as it stands is in no file (work brought back after the
  // program ended without saving it): it stays modified until it is saved,
  // whatever is undone.
  void MarkUnsaved() {
    savedId_ = NoSavedState;
    burstOpen_ = false;
  }
  // True when the document differs from the one last opened or saved.
  bool Modified() const { return position() != savedId_; }

 private:
  std::uint64_t position() const { return undo_.empty() ? baseId_ : undo_.back().Id; }
  void push(TEditStep step);
  // Undo moves the last step from the undo stack to the redo stack, redo back.
  template <class From, class To>
  std::optional<int> SwapAcross(TDocument& doc, From& from, To& to);
  void trim();

  // An id no state of the history ever has.
  static constexpr std::uint64_t NoSavedState = ~std::uint64_t{0};

  std::size_t maxSteps_;
  std::uint64_t pictureBudget_;
  std::deque<TEditStep> undo_;
  std::vector<TEditStep> redo_;
  std::uint64_t nextId_ = 1;
  // What position() is once every step kept has been undone: the step dropped
  // last for room, as the state before it can no longer be reached.
  std::uint64_t baseId_ = 0;
  std::uint64_t savedId_ = 0;
  bool burstOpen_ = false;
};

}  // namespace tovrell
