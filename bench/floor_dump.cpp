// The floor of `tovrell-cli dump DOC`: the least a Qt Gui program does for
// the same result. It starts as the tool does (a GUI application on the
// offscreen platform), reads the document's head, its first 5408 bytes, and
// prints a JSON object of the ten blocks' texts and numbers.
//
//   floor_dump DOC

#include <QFile>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cstdint>
#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  if (argc < 2) return 2;
  QFile file(QString::fromLocal8Bit(argv[1]));
  if (!file.open(QIODevice::ReadOnly)) return 1;
  const QByteArray head = file.read(5408);
  if (head.size() != 5408) return 1;
  QJsonArray blocks;
  for (int k = 0; k < 10; ++k) {
    const char* record = head.constData() + k * 540;
    std::int32_t align = 0, top = 0;
    std::memcpy(&align, record, 4);
    std::memcpy(&top, record + 4, 4);
    const auto length = static_cast<unsigned char>(record[284]);
    blocks.append(QJsonObject{{QStringLiteral("number"), k + 1},
                              {QStringLiteral("align"), align},
                              {QStringLiteral("top"), top},
                              {QStringLiteral("text"), QString::fromLatin1(record + 285, length)}});
  }
  const QByteArray json = QJsonDocument(QJsonObject{{QStringLiteral("blocks"), blocks}}).toJson();
  std::fwrite(json.constData(), 1, static_cast<std::size_t>(json.size()), stdout);
  return 0;
}
