#pragma once
// Work the window starts on threads of its own and never waits for (decoding
// a picture, reading a document): it is counted while it runs, so the end of
// the program can skip what would race with it (the library's clean-up at
// exit) and a test program can let it finish before it tears Qt down.

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class QWidget;

namespace tovrell {

struct TPicture;

// Counts one piece of background work for as long as it lives.
class TBackgroundWork {
 public:
  TBackgroundWork();
  ~TBackgroundWork();
  TBackgroundWork(const TBackgroundWork&) = delete;
  TBackgroundWork& operator=(const TBackgroundWork&) = delete;

  static bool running();
  // Waits until no background work runs, for at most `limit`; true when none does.
  static bool waitUntilIdle(std::chrono::milliseconds limit);
};

// How long a picture may take before a progress offers to stop waiting.
inline constexpr std::chrono::milliseconds PictureProgressDelay{200};

// Runs `decode` on a thread of its own while the window keeps painting and
// takes no input. Past PictureProgressDelay a progress, dialog
// "PictureProgress", offers "Отмена" (Cancel). Returns the picture; nothing
// when cancelled or when the application is ending, and then the decode goes
// on unwaited for and its result is dropped. Rethrows what `decode` threw.
std::optional<TPicture> WaitForPicture(QWidget* parent, std::function<TPicture()> decode);

}  // namespace tovrell
