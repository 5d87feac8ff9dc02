// Another program's drag of files onto the window, as a file manager makes
// one through XDND: `drag-source URL...` shows a small window titled "Drag
// source" at the screen's bottom right; a button pressed there starts the
// drag of the URLs, and the drop happens where the button is let go. Standard
// output says what the drop target answered, one line each, so a test can
// wait for the answer instead of for a time:
//   dragging            the drag has started
//   accepted | refused  the window under the pointer answered (XdndStatus)
//   dropped ACTION      the button was let go (ACTION: copy, move, link or none)
//   finished            the target is done with the data (XdndFinished)
// The program ends after `finished`, or at once when nothing was dropped.

#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QDrag>
#include <QMimeData>
#include <QMouseEvent>
#include <QScreen>
#include <QTimer>
#include <QUrl>
#include <QWidget>

#include <xcb/xcb.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

void Report(const char* line) {
  std::printf("%s\n", line);
  std::fflush(stdout);
}

xcb_atom_t Atom(xcb_connection_t* connection, const char* name) {
  const xcb_intern_atom_cookie_t cookie = xcb_intern_atom(connection, 0, std::strlen(name), name);
  const std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> reply(
      xcb_intern_atom_reply(connection, cookie, nullptr), &std::free);
  return reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
}

// The target's answers reach the source as client messages. Qt tells a
// program only of an accepted action, never of a refusal, so the answers are
// read off the connection before Qt handles them.
class TTargetAnswers final : public QAbstractNativeEventFilter {
 public:
  explicit TTargetAnswers(xcb_connection_t* connection)
      : status_(Atom(connection, "XdndStatus")), finished_(Atom(connection, "XdndFinished")) {}

  bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
    if (type != "xcb_generic_event_t") return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    if ((event->response_type & 0x7f) != XCB_CLIENT_MESSAGE) return false;
    const auto* client = static_cast<const xcb_client_message_event_t*>(message);
    if (client->type == status_) Report(client->data.data32[1] & 1 ? "accepted" : "refused");
    if (client->type == finished_) {
      Report("finished");
      // Qt lets the data go on it; the program ends once that is done.
      QTimer::singleShot(0, qApp, &QCoreApplication::quit);
    }
    return false;
  }

 private:
  xcb_atom_t status_ = XCB_ATOM_NONE;
  xcb_atom_t finished_ = XCB_ATOM_NONE;
};

const char* ActionName(Qt::DropAction action) {
  switch (action) {
    case Qt::CopyAction: return "copy";
    case Qt::MoveAction: return "move";
    case Qt::LinkAction: return "link";
    default: return "none";
  }
}

class TDragSource final : public QWidget {
 public:
  explicit TDragSource(QList<QUrl> urls) : urls_(std::move(urls)) {
    setWindowTitle(QStringLiteral("Drag source"));
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    setFixedSize(64, 64);
  }

 protected:
  void mousePressEvent(QMouseEvent* event) override {
    if (event->button() != Qt::LeftButton || started_) return;
    started_ = true;
    auto* data = new QMimeData;
    data->setUrls(urls_);
    auto* drag = new QDrag(this);
    drag->setMimeData(data);
    Report("dragging");
    const Qt::DropAction action =
        drag->exec(Qt::CopyAction | Qt::MoveAction | Qt::LinkAction, Qt::CopyAction);
    std::printf("dropped %s\n", ActionName(action));
    std::fflush(stdout);
    // The target reads the data after the drop: it is served until it says it is done.
    if (action == Qt::IgnoreAction) QTimer::singleShot(0, qApp, &QCoreApplication::quit);
  }

 private:
  QList<QUrl> urls_;
  bool started_ = false;
};

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  auto* x11 = app.nativeInterface<QNativeInterface::QX11Application>();
  if (!x11) {
    std::fprintf(stderr, "drag-source: runs on X only\n");
    return 2;
  }
  TTargetAnswers answers(x11->connection());
  app.installNativeEventFilter(&answers);

  QList<QUrl> urls;
  for (int i = 1; i < argc; ++i) urls.append(QUrl(QString::fromLocal8Bit(argv[i])));
  TDragSource source(urls);
  const QRect screen = source.screen()->geometry();
  source.move(screen.right() - 80, screen.bottom() - 80);
  source.show();
  // A drop that never finishes does not keep the program.
  QTimer::singleShot(60000, &app, [] { QCoreApplication::exit(3); });
  return QApplication::exec();
}
