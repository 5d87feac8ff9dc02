/*
 * Keeps undo and redo as two stacks of replaced states. A change clears the redo stack and, unless
 * it extends an open burst, pushes the former state as a new step; undo and redo move a step
 * across while swapping its state with the document's. Step Ids serve as positions, and comparing
 * the current one with the saved one shows whether the document was modified.
 */
#include "EditHistory.h"

#include <cstring>
#include <utility>

namespace tovrell {

namespace {

bool SameBytes(const TTextBlock& a, const TTextBlock& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

void SwapWith(TDocument& doc, TEditStep& step) {
  if (step.Block == PictureStep)
    std::swap(doc.Picture, step.Picture);
  else
    std::swap(doc.Blocks[step.Block], step.Record);
}

}  // namespace

template <class From, class To>
std::optional<int> TEditHistory::SwapAcross(TDocument& doc, From& from, To& to) {
  burstOpen_ = false;
  if (from.empty()) return std::nullopt;
  TEditStep step = std::move(from.back());
  from.pop_back();
  SwapWith(doc, step);
  const int touched = step.Block;
  to.push_back(std::move(step));
  return touched;
}

TEditHistory::TEditHistory(std::size_t maxSteps, std::uint64_t pictureBudget)
    : maxSteps_(maxSteps < 1 ? 1 : maxSteps), pictureBudget_(pictureBudget) {}

bool TEditHistory::ChangeBlock(TDocument& doc, int block, const TTextBlock& record, int burst) {
  TTextBlock& current = doc.Blocks[block];
  if (SameBytes(current, record)) return false;
  redo_.clear();
  if (burst != 0 && burstOpen_ && !undo_.empty() && undo_.back().Burst == burst &&
      undo_.back().Block == block) {
    // The step keeps the record from before the burst began.
    current = record;
    // A burst that came back to where it started (a letter typed and rubbed
    // out) leaves nothing to undo.
    if (SameBytes(current, undo_.back().Record)) {
      // Dropping the step returns position() to the Id before the burst, so a document saved there
      // counts as unmodified again.
      undo_.pop_back();
      burstOpen_ = false;
    }
    return true;
  }
  TEditStep step;
  step.Block = block;
  step.Record = current;
  step.Burst = burst;
  current = record;
  push(std::move(step));
  burstOpen_ = burst != 0;
  return true;
}

void TEditHistory::ChangePicture(TDocument& doc, TPicture picture) {
  redo_.clear();
  TEditStep step;
  step.Block = PictureStep;
  step.Picture = std::exchange(doc.Picture, std::move(picture));
  push(std::move(step));
  burstOpen_ = false;
}

std::optional<int> TEditHistory::Undo(TDocument& doc) { return SwapAcross(doc, undo_, redo_); }

std::optional<int> TEditHistory::Redo(TDocument& doc) { return SwapAcross(doc, redo_, undo_); }

void TEditHistory::Clear() {
  undo_.clear();
  redo_.clear();
  baseId_ = nextId_++;
  savedId_ = baseId_;
  burstOpen_ = false;
}

void TEditHistory::MarkSaved() {
  savedId_ = position();
  // Typing after a save must open a new step: merged into the old one, it would keep the saved Id
  // and Modified() would miss it.
  burstOpen_ = false;
}

void TEditHistory::push(TEditStep step) {
  // Ids are not reused, so a saved state discarded with the redo stack cannot match a later step.
  step.Id = nextId_++;
  undo_.push_back(std::move(step));
  trim();
}

void TEditHistory::trim() {
  std::uint64_t pictureBytes = 0;
  for (const TEditStep& step : undo_) pictureBytes += step.Picture.Pixels.capacity();
  // The newest step always stays, so the last change can be taken back
  // whatever its picture's size.
  while (undo_.size() > 1 && (undo_.size() > maxSteps_ || pictureBytes > pictureBudget_)) {
    pictureBytes -= undo_.front().Picture.Pixels.capacity();
    // With room for two steps, pushing Id 3 drops Id 1 and makes it the base: undoing 3 and 2 then
    // gives position 1, unmodified if that state was saved.
    baseId_ = undo_.front().Id;
    undo_.pop_front();
  }
}

}  // namespace tovrell
